// The class library's visual components as a model: place, visibility, state, texts and events. A form
// shown on screen gives each control a peer (a GTK widget) that follows every change; without one (in
// tests) the model works alone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/AnsiString.h"
#include "vcl/Bitmap.h"

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

using TColor = uint32_t;  // 0x00BBGGRR
constexpr TColor clBlack = 0x000000;
constexpr TColor clBtnFace = 0xF0F0F0;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TAlign { alNone, alClient };
enum class TBevelCut { bvNone, bvLowered, bvRaised };

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, int x, int y)>;

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// What a shown control's widget does for its model.
class IControlPeer {
public:
    virtual ~IControlPeer() = default;
    virtual void Sync() = 0;        // place, visibility, state and texts changed
    virtual void Invalidate() = 0;  // repaint
    virtual void SetFocus() {}
};

class TControl : public TObject {
public:
    TControl(AnsiString name, TControl* parent);
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const AnsiString& Name() const { return m_name; }
    TControl* Parent() const { return m_parent; }
    const std::vector<TControl*>& Controls() const { return m_children; }

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TRect BoundsRect() const { return {m_left, m_top, m_left + m_width, m_top + m_height}; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
    void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
    void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
    void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }
    // The area children are placed in, in the control's own coordinates.
    virtual TRect ClientRect() const { return {0, 0, m_width, m_height}; }

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible together with every parent.
    bool Showing() const;
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    const AnsiString& Caption() const { return m_caption; }
    void SetCaption(AnsiString caption);
    const AnsiString& Hint() const { return m_hint; }
    void SetHint(AnsiString hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);

    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int order);
    // Takes the keyboard focus when it and its parents below the form are visible and enabled (buttons do;
    // panels, images and speed buttons don't).
    virtual bool TabStop() const { return false; }
    bool CanFocus() const;

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    // Input from the peer (or a test): runs the handler when the control is enabled.
    virtual void Click();
    void MouseDown(TMouseButton button, int x, int y);

    void Invalidate();
    void AttachPeer(IControlPeer* peer) { m_peer = peer; }
    IControlPeer* Peer() const { return m_peer; }

protected:
    void Changed();
    void Realign();  // children aligned to the client area follow it

private:
    AnsiString m_name;
    TControl* m_parent;
    std::vector<TControl*> m_children;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    TAlign m_align = TAlign::alNone;
    bool m_visible = true;
    bool m_enabled = true;
    AnsiString m_caption;
    AnsiString m_hint;
    bool m_showHint = false;
    int m_tabOrder = 0;
    IControlPeer* m_peer = nullptr;
};

// Shows the frames of a movie; a panel given as a media player's display asks it for them.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int stride = 0;               // bytes per row
    std::vector<uint8_t> pixels;  // 32-bit B, G, R, unused
};
class IVideoSource {
public:
    virtual ~IVideoSource() = default;
    // The frame to show now; false when none (the panel shows its colour).
    virtual bool CurrentFrame(VideoFrame& frame) const = 0;
};

class TPanel : public TControl {
public:
    using TControl::TControl;
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TBevelCut BevelOuter() const { return m_bevel; }
    void SetBevelOuter(TBevelCut bevel);
    TRect ClientRect() const override;

    // A movie drawn into the panel at its own size, centred.
    void SetVideoSource(const IVideoSource* source) { m_video = source; }
    const IVideoSource* VideoSource() const { return m_video; }

private:
    TColor m_color = clBtnFace;
    TBevelCut m_bevel = TBevelCut::bvRaised;
    const IVideoSource* m_video = nullptr;
};

class TButton : public TControl {
public:
    using TControl::TControl;
    bool TabStop() const override { return true; }
};

// A flat button showing a glyph whose bottom-left colour is transparent.
class TSpeedButton : public TControl {
public:
    using TControl::TControl;
    const TBitmap& Glyph() const { return m_glyph; }
    void SetGlyph(const TBitmap& glyph);
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);

private:
    TBitmap m_glyph;
    bool m_flat = false;
};

// A picture; with AutoSize the control takes the picture's size when it is loaded.
class TImage : public TControl {
public:
    using TControl::TControl;
    const TBitmap& Picture() const { return m_picture; }
    // Loads a BMP file (exceptions as TBitmap::LoadFromFile); the old picture stays on failure.
    void LoadPicture(std::string_view fileName);
    void SetPicture(const TBitmap& picture);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool Center() const { return m_center; }
    void SetCenter(bool center);

private:
    void FitPicture();

    TBitmap m_picture;
    bool m_autoSize = false;
    bool m_center = false;
};

class TStrings {
public:
    int Count() const { return int(m_items.size()); }
    const AnsiString& operator[](int i) const { return m_items.at(size_t(i)); }
    void Add(AnsiString s) { m_items.push_back(std::move(s)); }
    void Clear() { m_items.clear(); }
    const std::vector<AnsiString>& Items() const { return m_items; }

private:
    std::vector<AnsiString> m_items;
};

class TListBox : public TControl {
public:
    using TControl::TControl;
    TStrings Items;
    bool TabStop() const override { return true; }
};

}  // namespace vcl
