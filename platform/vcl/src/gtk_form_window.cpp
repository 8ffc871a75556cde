#include "gtk_form_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "guarded.h"
#include "vcl/Forms.h"

namespace vcl {

namespace {

std::string Utf8(const AnsiString& s) { return Utf8FromAnsi(s); }

void SetSourceColor(cairo_t* cr, TColor c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// A cairo surface of the bitmap; with keyTransparent the bottom-left colour becomes transparent.
cairo_surface_t* SurfaceFromBitmap(const TBitmap& bitmap, bool keyTransparent) {
    cairo_surface_t* surface = cairo_image_surface_create(keyTransparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                          bitmap.Width(), bitmap.Height());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t key = bitmap.TransparentColor();
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint32_t p = bitmap.Pixel(x, y);
            row[x] = (keyTransparent && p == key) ? 0u : (0xFF000000u | p);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void DrawFrame(cairo_t* cr, int w, int h, bool lowered) {
    const double dark = 0.63, light = 1.0;
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgb(cr, lowered ? dark : light, lowered ? dark : light, lowered ? dark : light);
    cairo_move_to(cr, 0.5, h - 0.5);
    cairo_line_to(cr, 0.5, 0.5);
    cairo_line_to(cr, w - 0.5, 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, lowered ? light : dark, lowered ? light : dark, lowered ? light : dark);
    cairo_move_to(cr, w - 0.5, 0.5);
    cairo_line_to(cr, w - 0.5, h - 0.5);
    cairo_line_to(cr, 0.5, h - 0.5);
    cairo_stroke(cr);
}

TMouseButton ButtonOf(guint button) {
    return button == 3 ? TMouseButton::mbRight : button == 2 ? TMouseButton::mbMiddle : TMouseButton::mbLeft;
}

class WidgetPeer : public IControlPeer {
public:
    WidgetPeer(TControl& control, GtkWidget* widget, GtkWidget* parentFixed)
        : m_control(control), m_widget(widget), m_parentFixed(parentFixed) {
        control.AttachPeer(this);
    }
    ~WidgetPeer() override {
        m_control.AttachPeer(nullptr);
        DropCache();
    }

    void Sync() override {
        if (m_parentFixed) {
            gtk_fixed_move(GTK_FIXED(m_parentFixed), m_widget, m_control.Left(), m_control.Top());
            gtk_widget_set_size_request(m_widget, m_control.Width(), m_control.Height());
            gtk_widget_set_visible(m_widget, m_control.Visible());
        }
        gtk_widget_set_sensitive(m_widget, m_control.Enabled());
        const bool hint = m_control.ShowHint() && !m_control.Hint().empty();
        gtk_widget_set_tooltip_text(m_widget, hint ? Utf8(m_control.Hint()).c_str() : nullptr);
        if (GTK_IS_BUTTON(m_widget)) gtk_button_set_label(GTK_BUTTON(m_widget), Utf8(m_control.Caption()).c_str());
        if (GTK_IS_LIST_BOX(m_widget)) FillList();
        if (GTK_IS_BUTTON(m_widget)) {
            if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(m_widget)); label && GTK_IS_LABEL(label)) {
                gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);  // the button keeps its width
            }
        }
    }
    void Invalidate() override {
        DropCache();
        gtk_widget_queue_draw(m_widget);
    }
    void SetFocus() override {
        if (gtk_widget_get_can_focus(m_widget)) gtk_widget_grab_focus(m_widget);
    }

    TControl& Control() { return m_control; }
    GtkWidget* Widget() { return m_widget; }

    // Cached picture of an image or a speed button's glyph.
    cairo_surface_t* Surface(const TBitmap& bitmap, bool keyTransparent) {
        if (!m_cache && !bitmap.Empty()) m_cache = SurfaceFromBitmap(bitmap, keyTransparent);
        return m_cache;
    }

    bool hover = false;
    bool pressed = false;

private:
    void DropCache() {
        if (m_cache) cairo_surface_destroy(m_cache);
        m_cache = nullptr;
    }
    void FillList() {
        auto& list = static_cast<TListBox&>(m_control);
        GList* rows = gtk_container_get_children(GTK_CONTAINER(m_widget));
        for (GList* r = rows; r; r = r->next) gtk_widget_destroy(GTK_WIDGET(r->data));
        g_list_free(rows);
        for (const AnsiString& item : list.Items.Items()) {
            GtkWidget* label = gtk_label_new(Utf8(item).c_str());
            gtk_widget_set_halign(label, GTK_ALIGN_START);
            gtk_widget_show(label);
            gtk_container_add(GTK_CONTAINER(m_widget), label);
        }
    }

    TControl& m_control;
    GtkWidget* m_widget;
    GtkWidget* m_parentFixed;
    cairo_surface_t* m_cache = nullptr;
};

// Mouse input of panels, images and speed buttons: a press reports MouseDown, a left release over the
// control that was pressed is a click.
gboolean OnPress(GtkWidget*, GdkEventButton* event, WidgetPeer* peer) {
    if (event->type != GDK_BUTTON_PRESS) return TRUE;
    if (event->button == 1) peer->pressed = true;
    RunGuarded([&] { peer->Control().MouseDown(ButtonOf(event->button), int(event->x), int(event->y)); });
    gtk_widget_queue_draw(peer->Widget());
    return TRUE;
}

gboolean OnRelease(GtkWidget* widget, GdkEventButton* event, WidgetPeer* peer) {
    if (event->button != 1 || !peer->pressed) return TRUE;
    peer->pressed = false;
    gtk_widget_queue_draw(widget);
    const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    if (event->x >= 0 && event->y >= 0 && event->x < w && event->y < h) {
        RunGuarded([&] { peer->Control().Click(); });
    }
    return TRUE;
}

gboolean OnCrossing(GtkWidget* widget, GdkEventCrossing* event, WidgetPeer* peer) {
    peer->hover = event->type == GDK_ENTER_NOTIFY;
    gtk_widget_queue_draw(widget);
    return FALSE;
}

void ConnectMouse(GtkWidget* widget, WidgetPeer* peer) {
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(OnPress), peer);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(OnRelease), peer);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(OnCrossing), peer);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(OnCrossing), peer);
}

gboolean DrawPanel(GtkWidget* widget, cairo_t* cr, WidgetPeer* peer) {
    auto& panel = static_cast<TPanel&>(peer->Control());
    const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    // Only the panel's own area: the clip a windowed widget gets can reach beyond it.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    SetSourceColor(cr, panel.Color());
    cairo_paint(cr);
    VideoFrame frame;
    if (panel.VideoSource() && panel.VideoSource()->CurrentFrame(frame) && frame.width > 0 && frame.height > 0 &&
        frame.stride == cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, frame.width)) {
        cairo_surface_t* s = cairo_image_surface_create_for_data(frame.pixels.data(), CAIRO_FORMAT_RGB24, frame.width,
                                                                 frame.height, frame.stride);
        cairo_set_source_surface(cr, s, (w - frame.width) / 2, (h - frame.height) / 2);  // its own size, centred
        cairo_paint(cr);
        cairo_surface_destroy(s);
    }
    if (panel.BevelOuter() != TBevelCut::bvNone) DrawFrame(cr, w, h, panel.BevelOuter() == TBevelCut::bvLowered);
    return FALSE;  // the children are drawn after
}

gboolean DrawImage(GtkWidget* widget, cairo_t* cr, WidgetPeer* peer) {
    auto& image = static_cast<TImage&>(peer->Control());
    cairo_surface_t* s = peer->Surface(image.Picture(), false);
    if (!s) return FALSE;
    const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    const int x = image.Center() ? (w - image.Picture().Width()) / 2 : 0;
    const int y = image.Center() ? (h - image.Picture().Height()) / 2 : 0;
    cairo_set_source_surface(cr, s, x, y);
    cairo_paint(cr);
    return FALSE;
}

gboolean DrawSpeedButton(GtkWidget* widget, cairo_t* cr, WidgetPeer* peer) {
    auto& button = static_cast<TSpeedButton&>(peer->Control());
    const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    const bool down = peer->pressed && peer->hover;
    if (!button.Flat()) {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
    }
    if (cairo_surface_t* s = peer->Surface(button.Glyph(), true)) {
        const int offset = down ? 1 : 0;
        cairo_set_source_surface(cr, s, (w - button.Glyph().Width()) / 2 + offset,
                                 (h - button.Glyph().Height()) / 2 + offset);
        cairo_paint_with_alpha(cr, button.Enabled() ? 1.0 : 0.5);
    }
    if (!button.Flat() || peer->hover || down) DrawFrame(cr, w, h, down);
    return FALSE;
}

void OnButtonClicked(GtkButton*, WidgetPeer* peer) {
    RunGuarded([peer] { peer->Control().Click(); });
}

class GtkFormWindow : public IFormWindow {
public:
    explicit GtkFormWindow(TForm& form) : m_form(form) {
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        g_object_ref_sink(m_window);
        gtk_style_context_add_class(gtk_widget_get_style_context(m_window), "vcl-form");
        gtk_window_set_resizable(GTK_WINDOW(m_window), FALSE);
        gtk_window_set_position(GTK_WINDOW(m_window), GTK_WIN_POS_CENTER);
        gtk_window_set_title(GTK_WINDOW(m_window), Utf8(form.Caption()).c_str());
        ApplyFont();

        m_root = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(m_window), m_root);
        gtk_widget_set_size_request(m_root, form.ClientWidth(), form.ClientHeight());
        gtk_widget_show(m_root);
        m_formPeer = std::make_unique<FormPeer>(*this);
        Build(form, m_root);

        g_signal_connect(m_window, "notify::is-active", G_CALLBACK(OnActiveChanged), this);
        g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
        gtk_widget_show(m_window);
    }

    ~GtkFormWindow() override {
        g_signal_handlers_disconnect_by_data(m_window, this);
        m_formPeer.reset();
        m_peers.clear();  // the models forget their widgets before the widgets go
        gtk_widget_destroy(m_window);
        g_object_unref(m_window);
        if (m_fontStyle) {
            gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_fontStyle));
            g_object_unref(m_fontStyle);
        }
    }

    GtkWindow* Native() const { return GTK_WINDOW(m_window); }

    void Present() override {
        gtk_widget_show(m_window);
        gtk_window_deiconify(GTK_WINDOW(m_window));
        guint32 time = GDK_CURRENT_TIME;
        GdkWindow* gdkWindow = gtk_widget_get_window(m_window);
        if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) time = gdk_x11_get_server_time(gdkWindow);
        gtk_window_present_with_time(GTK_WINDOW(m_window), time);
    }

    void Hide() override { gtk_widget_hide(m_window); }

    void Snapshot(TBitmap& out) override {
        const int w = std::max(1, m_form.ClientWidth()), h = std::max(1, m_form.ClientHeight());
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(surface);
        gtk_widget_draw(m_root, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = row[x] & 0xFFFFFF;
        }
        cairo_surface_destroy(surface);
        out.Assign(w, h, std::move(pixels));
    }

private:
    // The form's own peer: caption and client size.
    class FormPeer : public IControlPeer {
    public:
        explicit FormPeer(GtkFormWindow& owner) : m_owner(owner) { owner.m_form.AttachPeer(this); }
        ~FormPeer() override { m_owner.m_form.AttachPeer(nullptr); }
        void Sync() override {
            gtk_window_set_title(GTK_WINDOW(m_owner.m_window), Utf8(m_owner.m_form.Caption()).c_str());
            gtk_widget_set_size_request(m_owner.m_root, m_owner.m_form.ClientWidth(), m_owner.m_form.ClientHeight());
        }
        void Invalidate() override { gtk_widget_queue_draw(m_owner.m_root); }

    private:
        GtkFormWindow& m_owner;
    };

    void ApplyFont() {
        std::string css = ".vcl-form, .vcl-form * { font-family: \"" + Utf8(m_form.FontName()) +
                          "\", \"Noto Sans CJK JP\", \"Noto Sans JP\", sans-serif; font-size: " +
                          std::to_string(m_form.FontHeight()) + "px; }";
        m_fontStyle = gtk_css_provider_new();
        gtk_css_provider_load_from_data(m_fontStyle, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(m_fontStyle),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }

    void Build(TControl& parent, GtkWidget* fixed) {
        std::vector<TControl*> children = parent.Controls();
        std::stable_sort(children.begin(), children.end(),
                         [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
        GList* focusChain = nullptr;
        for (TControl* child : children) {
            GtkWidget* widget = CreateWidget(*child);
            if (!widget) continue;
            gtk_fixed_put(GTK_FIXED(fixed), widget, child->Left(), child->Top());
            auto peer = std::make_unique<WidgetPeer>(*child, widget, fixed);
            Connect(*child, widget, peer.get());
            if (GTK_IS_FIXED(widget)) Build(*child, widget);
            peer->Sync();
            m_peers.push_back(std::move(peer));
            focusChain = g_list_append(focusChain, widget);
        }
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_list_free(focusChain);
    }

    static GtkWidget* CreateWidget(TControl& c) {
        if (dynamic_cast<TPanel*>(&c)) {
            GtkWidget* fixed = gtk_fixed_new();
            gtk_widget_set_has_window(fixed, TRUE);  // its own window: clipping and mouse input
            return fixed;
        }
        if (dynamic_cast<TButton*>(&c)) {
            GtkWidget* button = gtk_button_new_with_label("");
            gtk_style_context_add_class(gtk_widget_get_style_context(button), "vcl-button");
            return button;
        }
        if (dynamic_cast<TSpeedButton*>(&c) || dynamic_cast<TImage*>(&c)) return gtk_drawing_area_new();
        if (dynamic_cast<TListBox*>(&c)) return gtk_list_box_new();
        return nullptr;  // components without a face of their own (the media player)
    }

    static void Connect(TControl& c, GtkWidget* widget, WidgetPeer* peer) {
        if (dynamic_cast<TPanel*>(&c)) {
            g_signal_connect(widget, "draw", G_CALLBACK(DrawPanel), peer);
            ConnectMouse(widget, peer);
        } else if (dynamic_cast<TButton*>(&c)) {
            g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), peer);
        } else if (dynamic_cast<TSpeedButton*>(&c)) {
            g_signal_connect(widget, "draw", G_CALLBACK(DrawSpeedButton), peer);
            ConnectMouse(widget, peer);
        } else if (dynamic_cast<TImage*>(&c)) {
            g_signal_connect(widget, "draw", G_CALLBACK(DrawImage), peer);
            ConnectMouse(widget, peer);
        }
    }

    static void OnActiveChanged(GObject*, GParamSpec*, GtkFormWindow* self) {
        const bool active = gtk_window_is_active(GTK_WINDOW(self->m_window));
        // Losing the activation to one of our own boxes tells the form which one; another program's is 0.
        const HWND other = (!active && Application) ? Application->ModalWindow() : nullptr;
        TMessage message{WM_ACTIVATE, WPARAM(active ? WA_ACTIVE : WA_INACTIVE), reinterpret_cast<LPARAM>(other), 0};
        RunGuarded([&] { self->m_form.Dispatch(message); });
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, GtkFormWindow* self) {
        RunGuarded([self] { self->m_form.Close(); });
        return TRUE;
    }

    TForm& m_form;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_root = nullptr;
    GtkCssProvider* m_fontStyle = nullptr;
    std::unique_ptr<FormPeer> m_formPeer;
    std::vector<std::unique_ptr<WidgetPeer>> m_peers;
};

}  // namespace

std::unique_ptr<IFormWindow> CreateGtkFormWindow(TForm& form) { return std::make_unique<GtkFormWindow>(form); }

void InstallFormStyle() {
    static const char* kCss =
        ".vcl-form { background-color: #f0f0f0; }\n"
        ".vcl-form button { padding: 0; margin: 0; min-height: 0; min-width: 0; }\n"
        ".vcl-form button label { padding: 0; margin: 0; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

int RunGtkMessageBox(TForm* owner, const std::string& textUtf8, const std::string& captionUtf8, UINT flags) {
    GtkWindow* parent = nullptr;
    if (owner) {
        if (auto* window = dynamic_cast<GtkFormWindow*>(owner->Window())) parent = window->Native();
    }
    GtkMessageType type = GTK_MESSAGE_OTHER;
    switch (flags & 0xF0) {
        case MB_ICONERROR: type = GTK_MESSAGE_ERROR; break;
        case MB_ICONQUESTION: type = GTK_MESSAGE_QUESTION; break;
        case MB_ICONWARNING: type = GTK_MESSAGE_WARNING; break;
        case MB_ICONINFORMATION: type = GTK_MESSAGE_INFO; break;
        default: break;
    }
    const bool yesNo = (flags & 0xF) == MB_YESNO;
    GtkWidget* dialog = gtk_message_dialog_new(parent,
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                               yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", textUtf8.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), captionUtf8.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (yesNo) return response == GTK_RESPONSE_YES ? IDYES : IDNO;
    return IDOK;
}

}  // namespace vcl
