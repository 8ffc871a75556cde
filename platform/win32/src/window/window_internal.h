// Shared state of the window layer: the window and class tables, the queue's internals, the desktop side.
// Everything here runs on the user-interface thread unless a comment says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32/dialog.h"
#include "win32/ime_events.h"
#include "win32/keys.h"
#include "win32/messages.h"
#include "win32/window.h"

struct SDL_Window;

namespace win32::detail {

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::u16string menuName;
    bool system = false;  // the built-in control and dialog classes
    int windows = 0;      // live windows of the class
};

// Per-control state of the built-in controls (buttons, combo and list boxes, edits).
struct ControlData {
    virtual ~ControlData() = default;
};

struct DialogData;

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // WS_CHILD windows
    HWND owner = nullptr;   // top-level windows
    LONG_PTR id = 0;        // child id (the hMenu argument of a child)
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    RECT rect{};        // window rectangle: screen coordinates, or the parent's client coordinates
    RECT normalRect{};  // the restored rectangle while minimised or maximised
    bool minimized = false;
    bool maximized = false;
    std::u16string text;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    bool hasUpdate = false;
    bool eraseUpdate = false;
    RECT updateRect{};
    POINT minTrack{0, 0};        // from WM_GETMINMAXINFO, kept for the desktop window
    POINT sizingMin{0, 0};       // the smallest window the procedure keeps while an edge is dragged
    std::vector<HWND> children;  // in creation (template) order
    bool destroying = false;
    SDL_Window* sdl = nullptr;
    bool ownsSdl = false;
    bool desktopMapped = false;  // the SDL window has been shown once
    bool foreign = false;        // adopted native window
    bool inSizeMove = false;
    DWORD lastSizeMoveTick = 0;
    bool desktopFullScreen = false;  // the SDL window showed full screen when last looked at
    bool settling = false;           // the desktop catches up with the window after leaving full screen
    bool settleResent = false;       // the rectangle went to the desktop a second time
    DWORD settleDeadline = 0;
    uint64_t version = 1;  // bumped on every visible change (front ends resynchronise)
    std::shared_ptr<ControlData> control;
    std::shared_ptr<DialogData> dialog;
};

// The window of a live handle, or null (ERROR_INVALID_WINDOW_HANDLE).
Window* Find(HWND hwnd);
Window* FindQuiet(HWND hwnd);  // the same without touching the last error
std::vector<HWND> AllWindows();
HWND DesktopHandle();
void Touch(HWND hwnd);  // version++

// Geometry.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
RECT ClientRectOf(const Window& w);           // client coordinates (0, 0, cx, cy)
POINT ClientOriginOnScreen(const Window& w);  // screen position of the client area's corner
HWND TopLevelOf(HWND hwnd);

// Window creation without a desktop window (dialogs shown by a front end, or headless).
struct NoDesktopScope {
    NoDesktopScope();
    ~NoDesktopScope();
};
bool CreatingWithoutDesktop();

// Geometry changes from the desktop (user drags, maximise and minimise from the window manager).
bool ApplyGeometry(HWND hwnd, RECT target, UINT flags, bool fromDesktop);
void ApplyDesktopGeometry(HWND hwnd, int clientX, int clientY, int clientWidth, int clientHeight);
void ApplyDesktopShowState(HWND hwnd, int showCommand);
void EndSizeMoveIfQuiet(DWORD now, bool force);
// Asks the procedure of a window with a sizing frame for the limit it keeps while an edge is dragged.
void LearnSizingMinimum(HWND hwnd);
DWORD SizeMoveQuietTime();
DWORD NextSizeMoveDeadline(DWORD now);  // INFINITE when no bracket is open and no window settles
// Show state, the size and move messages after a change, and the loss of focus and activation (geometry.cpp).
void SetShowState(HWND hwnd, int command, bool fromDesktop);
void SendSizeAndMove(HWND hwnd);
void DeactivateIfActive(HWND hwnd);

// Activation and focus from the desktop.
void DesktopFocusChanged(HWND gained, HWND lost);

// Queue internals (message_queue.cpp).
struct QueuedMessage {
    MSG msg{};
    std::u16string chars;  // text the desktop typed with this key
    bool fromDesktop = false;
};
void PostInput(const MSG& msg, bool coalesceMouseMove);
void AttachTextToLastKey(const std::u16string& text, HWND target);
void WakeQueue();    // any thread
void WakeDesktop();  // any thread: ends a wait in the desktop's event loop
void WaitOnQueue(DWORD timeoutMs);
void RemoveMessagesFor(HWND hwnd);  // a destroyed window
void KillTimersFor(HWND hwnd);
DWORD Now();

// Desktop (sdl_backend.cpp).
bool VideoRunning();
SDL_Window* CreateDesktopWindow(Window& w);
void DestroyDesktopWindow(Window& w);
void RegisterSharedSdlWindow(Window& w);
void SyncDesktopGeometry(Window& w);
void SyncDesktopStyle(Window& w);
void SyncDesktopTitle(Window& w);
void SyncDesktopVisibility(Window& w);
void SyncDesktopShowState(Window& w);
void SyncDesktopMinimumSize(Window& w);
// Before the first map on X: moves the window by the frame the window manager will give it (x11_frame.cpp).
bool PlaceInsideDesktopFrame(SDL_Window* sdl);
// An adopted native window: its protocol errors (it may vanish while we draw into it) are no longer fatal.
void WatchForeignWindow(SDL_Window* sdl);
// Whether the X window behind an adopted window is gone.
bool ForeignWindowGone(SDL_Window* sdl);
void SetDesktopIcon(Window& w, HICON icon);
// The icon's picture on an SDL window (the largest image of the icon).
void ApplyIcon(SDL_Window* sdl, HICON icon);
// Waits up to timeoutMs for a desktop event or a wake-up.
void WaitForEvents(DWORD timeoutMs);
// Extra work for each pump (the dialog front ends); returns whether anything happened.
void SetExtraPump(std::function<void()> pump);

// Monitors (monitor.cpp).
RECT VirtualScreenRect();
int MonitorCount();
// The X server's RandR monitors, the primary first; empty off X11 or without RandR 1.5.
std::vector<RECT> X11MonitorRects();

// Keyboard state (keys.cpp).
void KeyStateFromMessage(const MSG& msg);  // the queue hands out a desktop key or button message
void AsyncKeyEvent(BYTE vk, bool down);
bool AsyncKeyDown(BYTE vk);
bool SyncKeyDown(BYTE vk);
WPARAM MouseKeyFlags(bool async);
std::u16string FallbackChars(UINT vk, bool shift, bool ctrl, bool alt, bool capsLock, bool fromDesktop);
void ResetKeyState();

// Cursor (cursor.cpp).
void CursorMovedByDesktop(int screenX, int screenY);
void ApplyCursorToDesktop();
void ResetCursorState();
void ProcessCursorRefresh();

// IME (sdl_backend.cpp).
ImeComposition& MutableImeComposition();

// Dialogs (dialog.cpp).
struct DialogFrontEnd {
    virtual ~DialogFrontEnd() = default;
    virtual void Sync() = 0;
    virtual void Close() = 0;
};
struct DialogData {
    DialogTemplate tpl;
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    int baseX = 6;
    int baseY = 13;
    int defId = 0;               // DM_SETDEFID
    std::vector<HWND> controls;  // template order
    std::unique_ptr<DialogFrontEnd> frontEnd;
};
// The GTK front end, or null when there is no display (dialog_gtk.cpp).
std::unique_ptr<DialogFrontEnd> CreateGtkFrontEnd(HWND dialog);
bool GtkAvailable();
void PumpGtk();

// Controls (controls.cpp).
void RegisterControlClasses();
ControlKind KindOf(const Window& w);
// Control state for GetControlState.
void FillControlState(const Window& w, ControlState& state);
bool ControlClick(HWND control);
bool ControlSelect(HWND control, int index);
bool ControlType(HWND control, const std::u16string& text);

// Resets of the parts (ResetWindowSystem).
void ResetTables();
void ResetQueue();
void ResetFocusState();
ATOM RegisterClassInternal(const WNDCLASSEXW& wc, bool system);
// (a x b) / c rounded to the nearest integer.
int MulDivRound(int a, int b, int c);

// The user-visible text of a string: '&' mnemonics removed ("&&" is '&').
std::u16string StripMnemonic(const std::u16string& text);

}  // namespace win32::detail
