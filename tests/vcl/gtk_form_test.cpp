// A shown form on a private X server: widgets at the controls' exact places, following the model, and
// activation notices that tell our own message box from another program's window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>

#include "XvfbServer.h"
#include "vcl/Forms.h"

using namespace vcl;

namespace {

class RecordingForm : public TForm {
public:
    using TForm::TForm;
    void Dispatch(TMessage& m) override {
        if (m.Msg == WM_ACTIVATE) {
            HWND other = reinterpret_cast<HWND>(m.LParam);
            activations.push_back({LOWORD(m.WParam), other, vcl::GetParent(other)});
        }
    }
    struct Activation {
        unsigned state;
        HWND other;
        HWND otherParent;  // while the other window is there
    };
    std::vector<Activation> activations;
};

void Pump(int milliseconds) {
    const gint64 end = g_get_monotonic_time() + milliseconds * 1000;
    while (g_get_monotonic_time() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(5000);
    }
}

// The widget placed at the control's place and size in its parent's fixed container.
GtkWidget* WidgetOf(const TControl& c) {
    GtkWidget* found = nullptr;
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        GtkWidget* parent = gtk_widget_get_parent(w);
        int rw, rh;
        gtk_widget_get_size_request(w, &rw, &rh);
        if (!found && parent && GTK_IS_FIXED(parent) && rw == c.Width() && rh == c.Height()) {
            int x = 0, y = 0;
            gtk_container_child_get(GTK_CONTAINER(parent), w, "x", &x, "y", &y, nullptr);
            if (x == c.Left() && y == c.Top()) found = w;
        }
        if (GTK_IS_CONTAINER(w)) {
            GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* k = kids; k; k = k->next) walk(GTK_WIDGET(k->data));
            g_list_free(kids);
        }
    };
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) walk(GTK_WIDGET(t->data));
    g_list_free(tops);
    return found;
}

GtkAllocation AllocationOf(const TControl& c) {
    GtkAllocation a{};
    if (GtkWidget* w = WidgetOf(c)) gtk_widget_get_allocation(w, &a);
    return a;
}

}  // namespace

TEST(VclGtkFormTest, WidgetsKeepTheControlsPlacesAndFollowThem) {
    XvfbServer server;
    if (!server.ok()) GTEST_SKIP() << "Xvfb does not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    TApplication application;
    ASSERT_TRUE(application.Initialize(nullptr, nullptr));

    RecordingForm form("F");
    form.SetCaption(AnsiFromWide(u"NereoDesk launcher"));
    form.SetClientSize(336, 368);
    form.SetFont(AnsiFromWide(u"ＭＳ Ｐゴシック"), 12);
    TPanel frame("frame", &form);
    frame.SetBounds(8, 8, 321, 241);
    frame.SetBevelOuter(TBevelCut::bvLowered);
    TPanel movie("movie", &frame);
    movie.SetColor(clBlack);
    movie.SetBevelOuter(TBevelCut::bvNone);
    movie.SetAlign(TAlign::alClient);
    TImage image("image", &movie);
    TBitmap picture;
    picture.Assign(100, 50, std::vector<uint32_t>(100 * 50, 0x3366CC));
    image.SetBounds(0, 0, 319, 239);
    image.SetAutoSize(true);
    image.SetPicture(picture);
    TPanel buttons("buttons", &form);
    buttons.SetBounds(8, 256, 321, 73);
    TButton install("install", &buttons);
    install.SetBounds(8, 8, 145, 25);
    install.SetCaption(AnsiFromWide(u"インストール"));
    install.SetHint(AnsiFromWide(u"NereoDesk ｾｯﾄｱｯﾌﾟを起動します。"));
    install.SetShowHint(true);
    int clicks = 0;
    install.OnClick = [&](TObject*) { ++clicks; };

    application.CreateForm(form);
    form.ShowForm();
    form.BringToFront();
    Pump(300);

    GtkAllocation a = AllocationOf(install);
    EXPECT_EQ(a.width, 145);
    EXPECT_EQ(a.height, 25);
    ASSERT_NE(WidgetOf(install), nullptr);
    gchar* tip = gtk_widget_get_tooltip_text(WidgetOf(install));
    EXPECT_STREQ(tip, "NereoDesk ｾｯﾄｱｯﾌﾟを起動します。");
    g_free(tip);
    gtk_button_clicked(GTK_BUTTON(WidgetOf(install)));
    EXPECT_EQ(clicks, 1);
    install.SetEnabled(false);
    EXPECT_FALSE(gtk_widget_get_sensitive(WidgetOf(install)));
    EXPECT_EQ(AllocationOf(movie).width, 319);
    EXPECT_EQ(AllocationOf(image).width, 100);

    Pump(200);
    TBitmap shot;
    form.Window()->Snapshot(shot);
    ASSERT_EQ(shot.Width(), 336);
    ASSERT_EQ(shot.Height(), 368);
    EXPECT_EQ(shot.Pixel(9 + 50, 9 + 25), 0x3366CCu);    // the picture, at the movie panel's corner
    EXPECT_EQ(shot.Pixel(9 + 200, 9 + 100), 0x000000u);  // the black panel around it

    install.SetBounds(8, 8, 195, 25);
    Pump(200);
    EXPECT_EQ(AllocationOf(install).width, 195);
    image.Hide();
    Pump(200);
    form.Window()->Snapshot(shot);
    EXPECT_EQ(shot.Pixel(9 + 50, 9 + 25), 0x000000u);

    // Activation: our own message box takes it over, and the form is told which window that is.
    ASSERT_FALSE(form.activations.empty());
    EXPECT_EQ(form.activations.back().state, unsigned(WA_ACTIVE));
    form.activations.clear();
    // Without a window manager nobody gives the new box the focus: the test does, then answers it.
    auto eachDialog = [](void (*action)(GtkDialog*)) {
        GList* tops = gtk_window_list_toplevels();
        for (GList* t = tops; t; t = t->next) {
            if (GTK_IS_DIALOG(t->data)) action(GTK_DIALOG(t->data));
        }
        g_list_free(tops);
    };
    static decltype(eachDialog)* each = &eachDialog;
    g_timeout_add(
        300,
        [](gpointer) -> gboolean {
            (*each)([](GtkDialog* d) { gdk_window_focus(gtk_widget_get_window(GTK_WIDGET(d)), GDK_CURRENT_TIME); });
            return G_SOURCE_REMOVE;
        },
        nullptr);
    g_timeout_add(
        600,
        [](gpointer) -> gboolean {
            (*each)([](GtkDialog* d) { gtk_dialog_response(d, GTK_RESPONSE_YES); });
            return G_SOURCE_REMOVE;
        },
        nullptr);
    HWND boxWindow = nullptr, boxOwner = nullptr;
    int answer = application.MessageBox("?", "caption", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDYES);
    for (const auto& act : form.activations) {
        if (act.state == WA_INACTIVE) {
            boxWindow = act.other;
            boxOwner = act.otherParent;
        }
    }
    ASSERT_NE(boxWindow, nullptr);
    EXPECT_EQ(boxOwner, form.Handle());
}
