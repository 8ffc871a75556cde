// Dialogs from DIALOG and DIALOGEX templates (RT_DIALOG resources), with the standard controls the code
// uses: buttons (push, check, radio, group box), combo boxes, edits, statics and list boxes.
//
// The dialog is a window of the table like any other: the code's dialog procedure gets WM_INITDIALOG,
// WM_COMMAND and the rest through DefDlgProc, controls are child windows with their ids, and notifications
// go to the dialog the way Windows sends them. A modal dialog runs its own message loop until EndDialog.
// When a display is there the dialog is shown with real widgets (GTK 3); a test installs a driver that acts
// as the user through the functions at the end of this file.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win32/messages.h"
#include "win32/styles.h"
#include "win32/types.h"
#include "win32/window.h"

typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC ((int)sizeof(LRESULT))
#define DWLP_USER ((int)(sizeof(LRESULT) + sizeof(DLGPROC)))
#define DLGWINDOWEXTRA 30

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// Button messages, states and notifications.
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

// Combo box messages and notifications.
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// List box messages (the ones that mirror the combo box).
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_FINDSTRING 0x018F
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_ERR (-1)
#define LBN_SELCHANGE 1

// Edit messages and notifications.
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400

// Static messages.
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171

// Dialog-code answers of WM_GETDLGCODE.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#ifndef ERROR_WINDOW_NOT_DIALOG
#define ERROR_WINDOW_NOT_DIALOG 1420L
#endif

// Modal: returns the EndDialog result, or -1 when the template is missing or damaged, or when there is
// neither a display nor a test driver to run the dialog (ERROR_NOT_SUPPORTED).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc, LPARAM param);
// Modeless: the caller's message loop drives it (IsDialogMessageW).
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog keys of the message (Esc, Enter, Tab); TRUE when it was a message for the dialog and is handled.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxChars);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons whose ids lie in [first, last].
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
// Dialog units to pixels with the dialog font's base units.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

namespace win32 {

// A parsed template. Ids are 32-bit in DIALOGEX, 16-bit (sign-extended) in DIALOG.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string name;
    bool empty() const { return !isOrdinal && name.empty(); }
};
struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
    NameOrOrdinal
        windowClass;  // ordinal 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll bar, 0x85 combo box
    NameOrOrdinal title;
    std::vector<BYTE> creationData;
};
struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    bool italic = false;
    BYTE charset = 0;
    std::u16string typeface;
    std::vector<DialogItemTemplate> items;
};
// Checks every count, length, terminator and the alignment padding; nothing for a damaged template.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes);

// ---- Acting as the user (tests, and the GTK front end's widgets) ----

// Called whenever a modal dialog has emptied its queue and waits for the user; the driver acts through the
// functions below. After 10000 calls without the dialog ending, it ends with -1. An empty function
// removes the driver. With a driver installed no dialog is shown on the display.
void SetDialogDriver(std::function<void(HWND dialog)> driver);

// Each does what the user's action does and returns false when the control is missing, disabled or hidden
// (or the index is out of range): nothing happens then.
// A click: auto check boxes toggle, auto radio buttons check themselves and uncheck their group, then the
// dialog gets WM_COMMAND BN_CLICKED (push buttons: their id).
bool UserClick(HWND dialog, int id);
// A choice in a combo box's list (or a list box): the selection changes, then CBN_SELCHANGE (LBN_SELCHANGE
// for list boxes with LBS_NOTIFY).
bool UserSelect(HWND dialog, int id, int index);
// Replaces an edit's text as typing would (EN_UPDATE, EN_CHANGE).
bool UserType(HWND dialog, int id, const std::u16string& text);
// A key in the dialog (goes through the dialog's message loop, so Esc and Enter act as on Windows).
bool UserKey(HWND dialog, UINT virtualKey);
// The close box of the caption.
bool UserCloseDialog(HWND dialog);

// The state of one control, read as the user sees it.
enum class ControlKind { Button, CheckBox, RadioButton, GroupBox, ComboBox, ListBox, Edit, Static, Other };
struct ControlState {
    HWND hwnd = nullptr;
    int id = 0;
    ControlKind kind = ControlKind::Other;
    DWORD style = 0;
    std::u16string text;
    std::vector<std::u16string> items;
    std::vector<LPARAM> itemData;
    int selection = -1;
    UINT check = BST_UNCHECKED;
    bool enabled = false;
    bool visible = false;
    RECT dialogUnits{};  // the template's rectangle
    RECT pixels{};       // in the dialog's client area
};
// Nothing when the dialog has no control with the id.
std::optional<ControlState> GetControlState(HWND dialog, int id);
// Every control in template order.
std::vector<ControlState> GetControlStates(HWND dialog);

}  // namespace win32
