// Forms, the application object, message boxes and the window messages a form dispatches.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "vcl/Controls.h"
#include "win32/messages.h"
#include "win32/msgbox.h"
#include "win32/styles.h"
#include "win32/types.h"

// WM_DEVICECHANGE events and device types.
#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEREMOVECOMPLETE 0x8004
#define DBT_DEVTYP_VOLUME 0x00000002

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};
struct DEV_BROADCAST_VOLUME {
    DWORD dbcv_size;
    DWORD dbcv_devicetype;
    DWORD dbcv_reserved;
    DWORD dbcv_unitmask;
    WORD dbcv_flags;
};

namespace vcl {

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;  // pointer-wide: device notices carry a DEV_BROADCAST_HDR*
    LRESULT Result = 0;
};

// Our own top-level windows (forms, message boxes, the application's) have handles with an owner, so that
// an activation notice can tell whether the window that takes over is one of ours. A foreign window is 0.
HWND GetParent(HWND window);

// The screen side of a shown form (a GTK window).
class IFormWindow {
public:
    virtual ~IFormWindow() = default;
    virtual void Present() = 0;  // to the front, restored when minimised
    virtual void Hide() = 0;
    virtual void Snapshot(TBitmap& out) = 0;  // the client area as drawn
};

class TForm : public TControl {
public:
    explicit TForm(AnsiString name);
    ~TForm() override;

    HWND Handle() const { return m_handle; }
    // Width and Height are the client area; the frame is the window manager's.
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    // The font of every control: face name and height in pixels.
    const AnsiString& FontName() const { return m_fontName; }
    int FontHeight() const { return m_fontHeight; }
    void SetFont(AnsiString name, int heightPixels);

    TNotifyEvent OnCreate;
    // Runs OnCreate (the application does it in CreateForm).
    void DoCreate();

    // Window messages: the default handling ignores them.
    virtual void Dispatch(TMessage& message);

    // Shows the form (on screen when the application has a display).
    void ShowForm();
    // Hides the form; closing the main form ends the application.
    void Close();
    bool Closed() const { return m_closed; }
    void BringToFront();
    IFormWindow* Window() const { return m_window.get(); }

    TControl* ActiveControl() const { return m_active; }
    void SetActiveControl(TControl* control);
    // Focuses the first control in tab order that can take the focus.
    void SelectFirst();
    // Every control in tab order: children by TabOrder, each followed by its own children.
    std::vector<TControl*> TabOrderList() const;

private:
    HWND m_handle;
    TColor m_color = clBtnFace;
    AnsiString m_fontName;
    int m_fontHeight = 12;
    bool m_closed = false;
    TControl* m_active = nullptr;
    std::unique_ptr<IFormWindow> m_window;
};

struct MessageBoxRecord {
    HWND owner;
    AnsiString text;
    AnsiString caption;
    UINT flags;
};
// Tests answer message boxes at once: the hook gets each box and returns the button (IDOK, IDYES, ...).
using MessageBoxHook = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxHook(MessageBoxHook hook);

class TApplication {
public:
    TApplication();  // becomes the process's Application
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the display side; false (and the application stays without one) when no display opens.
    bool Initialize(int* argc, char*** argv);
    bool HasDisplay() const { return m_display; }

    HWND Handle() const { return m_handle; }
    const AnsiString& Title() const { return m_title; }
    void SetTitle(AnsiString title);
    // The program's own path (code page 932) and its command-line parameters (ParamStr(1) is the first).
    const AnsiString& ExeName() const { return m_exeName; }
    void SetExeName(AnsiString exeName) { m_exeName = std::move(exeName); }
    void SetParams(std::vector<AnsiString> params) { m_params = std::move(params); }
    int ParamCount() const { return int(m_params.size()); }
    AnsiString ParamStr(int index) const;

    // The first form created becomes the main form; its OnCreate runs here.
    void CreateForm(TForm& form);
    TForm* MainForm() const { return m_mainForm; }
    // Shows the main form and runs the message loop until the application is terminated; at once when it
    // already is.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // Handles the pending messages (timers, movie notices, input) without waiting.
    void ProcessMessages();

    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);
    // A class-library exception as an error box with its message.
    void ShowException(const std::exception& error);

    // Our window that takes over the activation while a message box is up (0 otherwise).
    HWND ModalWindow() const { return m_modal; }

    // Tells the main form that a volume was removed (a device notice); Run watches the volumes for it.
    void NotifyVolumeRemoved();

private:
    void WatchVolumes();

    HWND m_handle;
    bool m_display = false;
    AnsiString m_title;
    AnsiString m_exeName;
    std::vector<AnsiString> m_params;
    TForm* m_mainForm = nullptr;
    bool m_terminated = false;
    HWND m_modal = nullptr;
    void* m_volumeMonitor = nullptr;
    TApplication* m_previous;
};

extern TApplication* Application;

}  // namespace vcl
