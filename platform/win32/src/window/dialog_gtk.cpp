// The GTK 3 front end of dialogs: real widgets at the template's positions, kept in step with the dialog's
// controls, and the user's actions on them passed to the dialog as the user functions do. GTK is started
// only when a display is there.
#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "win32/sdl_window.h"
#include "win32/utf.h"
#include "window_internal.h"

namespace win32::detail {

namespace {

enum class GtkState { NotTried, Ready, Unavailable };
GtkState g_gtk = GtkState::NotTried;

std::string Utf8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// '&' marks the mnemonic; GTK uses '_' (and "__" for a plain underscore).
std::string Mnemonic(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'_') {
            out += u"__";
        } else if (c == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else {
                out += u'_';
            }
        } else {
            out += c;
        }
    }
    return Utf8(out);
}

class GtkFrontEnd;

struct Widget {
    GtkFrontEnd* owner = nullptr;
    HWND hwnd = nullptr;
    int id = 0;
    ControlKind kind = ControlKind::Other;
    GtkWidget* widget = nullptr;
    uint64_t version = 0;
    std::vector<std::u16string> items;
};

class GtkFrontEnd : public DialogFrontEnd {
public:
    explicit GtkFrontEnd(HWND dialog) : m_dialog(dialog) {}
    ~GtkFrontEnd() override { Close(); }

    bool Build() {
        Window* d = FindQuiet(m_dialog);
        if (!d || !d->dialog) return false;
        MeasureBaseUnits(*d->dialog);
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(m_window), Utf8(d->text).c_str());
        gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
        gtk_window_set_modal(GTK_WINDOW(m_window), d->dialog->modal);
        const DialogTemplate& t = d->dialog->tpl;
        m_fixed = gtk_fixed_new();
        gtk_widget_set_size_request(m_fixed, X(t.cx), Y(t.cy));
        gtk_container_add(GTK_CONTAINER(m_window), m_fixed);
        g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
        g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
        GSList* radioGroup = nullptr;
        for (size_t i = 0; i < d->dialog->controls.size(); ++i) {
            HWND c = d->dialog->controls[i];
            Window* w = FindQuiet(c);
            if (!w) continue;
            auto item = std::find_if(t.items.begin(), t.items.end(),
                                     [&](const DialogItemTemplate& it) { return it.id == (int)w->id; });
            if (item == t.items.end()) continue;
            auto wd = std::make_unique<Widget>();
            wd->owner = this;
            wd->hwnd = c;
            wd->id = (int)w->id;
            wd->kind = KindOf(*w);
            if (w->style & WS_GROUP) radioGroup = nullptr;
            int height = Y(item->cy);
            switch (wd->kind) {
                case ControlKind::Button:
                    wd->widget = gtk_button_new_with_mnemonic(Mnemonic(w->text).c_str());
                    g_signal_connect(wd->widget, "clicked", G_CALLBACK(OnClicked), wd.get());
                    break;
                case ControlKind::CheckBox:
                    wd->widget = gtk_check_button_new_with_mnemonic(Mnemonic(w->text).c_str());
                    g_signal_connect(wd->widget, "clicked", G_CALLBACK(OnClicked), wd.get());
                    break;
                case ControlKind::RadioButton: {
                    // A hidden member lets the group show "none checked", which GTK's radios cannot.
                    if (!radioGroup) {
                        GtkWidget* none = gtk_radio_button_new(nullptr);
                        radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(none));
                        m_hidden.push_back(none);
                        g_object_ref_sink(none);
                    }
                    wd->widget = gtk_radio_button_new_with_mnemonic(radioGroup, Mnemonic(w->text).c_str());
                    radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(wd->widget));
                    g_signal_connect(wd->widget, "clicked", G_CALLBACK(OnClicked), wd.get());
                    break;
                }
                case ControlKind::GroupBox: wd->widget = gtk_frame_new(Utf8(StripMnemonic(w->text)).c_str()); break;
                case ControlKind::ComboBox:
                    wd->widget = gtk_combo_box_text_new();
                    height = Y(12);  // the closed box; the template's height is the list's
                    g_signal_connect(wd->widget, "changed", G_CALLBACK(OnChanged), wd.get());
                    break;
                case ControlKind::Edit:
                    wd->widget = gtk_entry_new();
                    g_signal_connect(wd->widget, "changed", G_CALLBACK(OnEdited), wd.get());
                    break;
                case ControlKind::Static:
                case ControlKind::ListBox:
                case ControlKind::Other:
                default: {
                    wd->widget = gtk_label_new(Utf8(StripMnemonic(w->text)).c_str());
                    gtk_label_set_line_wrap(GTK_LABEL(wd->widget), TRUE);
                    DWORD align = w->style & SS_TYPEMASK;
                    gtk_label_set_xalign(GTK_LABEL(wd->widget), align == SS_CENTER  ? 0.5f
                                                                : align == SS_RIGHT ? 1.0f
                                                                                    : 0.0f);
                    gtk_label_set_yalign(GTK_LABEL(wd->widget), 0.0f);
                    gtk_label_set_max_width_chars(GTK_LABEL(wd->widget), 1);
                    break;
                }
            }
            gtk_widget_set_size_request(wd->widget, X(item->cx), height);
            gtk_fixed_put(GTK_FIXED(m_fixed), wd->widget, X(item->x), Y(item->y));
            m_widgets.push_back(std::move(wd));
        }
        m_syncing = true;
        for (auto& wd : m_widgets) Apply(*wd);
        m_syncing = false;
        gtk_widget_show_all(m_fixed);
        for (auto& wd : m_widgets) ApplyVisibility(*wd);
        if (d->style & WS_VISIBLE) gtk_widget_show(m_window);
        return true;
    }

    void Sync() override {
        if (!m_window) return;
        Window* d = FindQuiet(m_dialog);
        if (!d) return;
        m_syncing = true;
        if (d->version != m_dialogVersion) {
            m_dialogVersion = d->version;
            gtk_window_set_title(GTK_WINDOW(m_window), Utf8(d->text).c_str());
            if (d->style & WS_VISIBLE)
                gtk_widget_show(m_window);
            else
                gtk_widget_hide(m_window);
            gtk_widget_set_sensitive(m_window, !(d->style & WS_DISABLED));
        }
        for (auto& wd : m_widgets) {
            Window* w = FindQuiet(wd->hwnd);
            if (w && w->version != wd->version) Apply(*wd);
        }
        m_syncing = false;
    }

    void Close() override {
        for (auto& wd : m_widgets) wd->hwnd = nullptr;
        if (m_window) {
            gtk_widget_destroy(m_window);
            m_window = nullptr;
        }
        for (GtkWidget* h : m_hidden) g_object_unref(h);
        m_hidden.clear();
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    }

private:
    int X(int dlu) const { return (int)std::lround(dlu * m_baseX / 4.0); }
    int Y(int dlu) const { return (int)std::lround(dlu * m_baseY / 8.0); }

    // The base units of the dialog's font as GTK draws it: the average width of the 52 Latin letters and
    // the line height.
    void MeasureBaseUnits(const DialogData& data) {
        m_baseX = data.baseX;
        m_baseY = data.baseY;
        GtkWidget* probe = gtk_label_new("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        g_object_ref_sink(probe);
        PangoLayout* layout = gtk_widget_create_pango_layout(probe,
                                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        if (w > 0 && h > 0) {
            m_baseX = (w / 26 + 1) / 2;
            m_baseY = h;
        }
        g_object_unref(layout);
        g_object_unref(probe);
    }

    void ApplyVisibility(Widget& wd) {
        Window* w = FindQuiet(wd.hwnd);
        if (!w) return;
        if (w->style & WS_VISIBLE)
            gtk_widget_show(wd.widget);
        else
            gtk_widget_hide(wd.widget);
    }

    void Apply(Widget& wd) {
        Window* w = FindQuiet(wd.hwnd);
        if (!w) return;
        wd.version = w->version;
        ControlState s;
        FillControlState(*w, s);
        gtk_widget_set_sensitive(wd.widget, !(w->style & WS_DISABLED));
        ApplyVisibility(wd);
        switch (wd.kind) {
            case ControlKind::Button: gtk_button_set_label(GTK_BUTTON(wd.widget), Mnemonic(s.text).c_str()); break;
            case ControlKind::CheckBox:
                gtk_button_set_label(GTK_BUTTON(wd.widget), Mnemonic(s.text).c_str());
                gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(wd.widget), s.check == BST_INDETERMINATE);
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wd.widget), s.check == BST_CHECKED);
                break;
            case ControlKind::RadioButton:
                gtk_button_set_label(GTK_BUTTON(wd.widget), Mnemonic(s.text).c_str());
                if (s.check == BST_CHECKED) {
                    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wd.widget), TRUE);
                } else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(wd.widget))) {
                    GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(wd.widget));
                    for (GSList* g = group; g; g = g->next)
                        for (GtkWidget* h : m_hidden)
                            if (g->data == h) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(h), TRUE);
                }
                break;
            case ControlKind::GroupBox:
                gtk_frame_set_label(GTK_FRAME(wd.widget), Utf8(StripMnemonic(s.text)).c_str());
                break;
            case ControlKind::ComboBox:
                if (s.items != wd.items) {
                    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(wd.widget));
                    for (auto& i : s.items)
                        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(wd.widget), Utf8(i).c_str());
                    wd.items = s.items;
                }
                gtk_combo_box_set_active(GTK_COMBO_BOX(wd.widget), s.selection);
                break;
            case ControlKind::Edit:
                if (Utf8(s.text) != gtk_entry_get_text(GTK_ENTRY(wd.widget)))
                    gtk_entry_set_text(GTK_ENTRY(wd.widget), Utf8(s.text).c_str());
                gtk_editable_set_editable(GTK_EDITABLE(wd.widget), !(s.style & ES_READONLY));
                break;
            default: gtk_label_set_text(GTK_LABEL(wd.widget), Utf8(StripMnemonic(s.text)).c_str()); break;
        }
    }

    static void OnClicked(GtkWidget*, gpointer data) {
        auto* wd = static_cast<Widget*>(data);
        if (wd->owner->m_syncing || !wd->hwnd) return;
        // A radio button that GTK unchecks as another is chosen is not a click of its own.
        if (wd->kind == ControlKind::RadioButton && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(wd->widget)))
            return;
        ControlClick(wd->hwnd);
        wd->version = 0;  // show the dialog's state, whatever GTK toggled
    }

    static void OnChanged(GtkWidget* widget, gpointer data) {
        auto* wd = static_cast<Widget*>(data);
        if (wd->owner->m_syncing || !wd->hwnd) return;
        int index = gtk_combo_box_get_active(GTK_COMBO_BOX(widget));
        if (index >= 0) ControlSelect(wd->hwnd, index);
        wd->version = 0;
    }

    static void OnEdited(GtkWidget* widget, gpointer data) {
        auto* wd = static_cast<Widget*>(data);
        if (wd->owner->m_syncing || !wd->hwnd) return;
        ControlType(wd->hwnd, win32::Utf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(widget))));
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<GtkFrontEnd*>(data);
        win32::UserCloseDialog(self->m_dialog);
        return TRUE;
    }

    static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data) {
        auto* self = static_cast<GtkFrontEnd*>(data);
        if (e->keyval == GDK_KEY_Escape) {
            win32::UserKey(self->m_dialog, VK_ESCAPE);
            return TRUE;
        }
        if (e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter) {
            win32::UserKey(self->m_dialog, VK_RETURN);
            return TRUE;
        }
        return FALSE;
    }

    HWND m_dialog;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_fixed = nullptr;
    std::vector<std::unique_ptr<Widget>> m_widgets;
    std::vector<GtkWidget*> m_hidden;
    uint64_t m_dialogVersion = 0;
    bool m_syncing = false;
    double m_baseX = 6, m_baseY = 13;
};

}  // namespace

bool GtkAvailable() {
    if (g_gtk == GtkState::NotTried) {
        g_gtk = GtkState::Unavailable;
        if (win32::HasDisplay() && gtk_init_check(nullptr, nullptr)) g_gtk = GtkState::Ready;
    }
    return g_gtk == GtkState::Ready;
}

void PumpGtk() {
    if (g_gtk != GtkState::Ready) return;
    for (int i = 0; i < 64 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

std::unique_ptr<DialogFrontEnd> CreateGtkFrontEnd(HWND dialog) {
    if (!GtkAvailable()) return nullptr;
    auto fe = std::make_unique<GtkFrontEnd>(dialog);
    if (!fe->Build()) return nullptr;
    return fe;
}

}  // namespace win32::detail
