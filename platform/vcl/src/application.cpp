#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "guarded.h"
#include "gtk_form_window.h"
#include "vcl/Exceptions.h"
#include "vcl/Forms.h"
#include "window_table.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {

MessageBoxHook g_messageBoxHook;

AnsiString OwnExecutable() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return AnsiString();
    return AnsiFromUtf8(std::string_view(buf, size_t(n)));
}

void OnMountRemoved(GVolumeMonitor*, GMount*, gpointer app) {
    RunGuarded([app] { static_cast<TApplication*>(app)->NotifyVolumeRemoved(); });
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = std::move(hook); }

void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        if (Application)
            Application->ShowException(error);
        else
            fprintf(stderr, "%s\n", error.what());
    }
}

TApplication::TApplication() : m_handle(RegisterWindow(nullptr)), m_exeName(OwnExecutable()), m_previous(Application) {
    Application = this;
}

TApplication::~TApplication() {
    if (m_volumeMonitor) {
        g_signal_handlers_disconnect_by_data(m_volumeMonitor, this);
        g_object_unref(m_volumeMonitor);
    }
    UnregisterWindow(m_handle);
    Application = m_previous;
}

bool TApplication::Initialize(int* argc, char*** argv) {
    if (m_display) return true;
    // Window search and activation go through X11, so the form is an X11 window too when one is possible.
    gdk_set_allowed_backends("x11,*");
    m_display = gtk_init_check(argc, argv) != FALSE;
    if (m_display) InstallFormStyle();
    return m_display;
}

void TApplication::SetTitle(AnsiString title) { m_title = std::move(title); }

AnsiString TApplication::ParamStr(int index) const {
    if (index == 0) return m_exeName;
    if (index < 1 || index > int(m_params.size())) return AnsiString();
    return m_params[size_t(index - 1)];
}

void TApplication::CreateForm(TForm& form) {
    if (!m_mainForm) m_mainForm = &form;
    form.DoCreate();
}

void TApplication::WatchVolumes() {
    if (m_volumeMonitor) return;
    GVolumeMonitor* monitor = g_volume_monitor_get();
    if (!monitor) return;
    m_volumeMonitor = monitor;
    g_signal_connect(monitor, "mount-removed", G_CALLBACK(OnMountRemoved), this);
}

void TApplication::NotifyVolumeRemoved() {
    if (!m_mainForm) return;
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    TMessage message{WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&volume), 0};
    m_mainForm->Dispatch(message);
}

void TApplication::Run() {
    if (m_terminated || !m_mainForm) return;
    WatchVolumes();
    m_mainForm->ShowForm();
    while (!m_terminated) g_main_context_iteration(nullptr, TRUE);
}

void TApplication::Terminate() {
    m_terminated = true;
    g_main_context_wakeup(nullptr);
}

void TApplication::ProcessMessages() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
    TForm* owner = (m_mainForm && m_mainForm->Window() && !m_mainForm->Closed()) ? m_mainForm : nullptr;
    HWND box = RegisterWindow(owner ? owner->Handle() : m_handle);
    HWND previousModal = m_modal;
    m_modal = box;
    int answer;
    if (g_messageBoxHook) {
        answer = g_messageBoxHook(MessageBoxRecord{GetParent(box), text, caption, flags});
    } else if (m_display) {
        answer = RunGtkMessageBox(owner, Utf8FromAnsi(text), Utf8FromAnsi(caption), flags);
    } else {
        fprintf(stderr, "%s: %s\n", Utf8FromAnsi(caption).c_str(), Utf8FromAnsi(text).c_str());
        answer = (flags & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
    m_modal = previousModal;
    UnregisterWindow(box);
    return answer;
}

void TApplication::ShowException(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    AnsiString text = own ? own->Message() : AnsiFromUtf8(error.what());
    MessageBox(text, m_title, MB_OK | MB_ICONSTOP);
}

}  // namespace vcl
