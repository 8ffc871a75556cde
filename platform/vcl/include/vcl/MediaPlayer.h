// The class library's media player for movie files, drawing into a display panel. The component has no
// face of its own. Notices (the end of play, an interrupted play) arrive later on the UI thread through
// OnNotify, for plays started while Notify was set.
#pragma once

#include <memory>

#include "vcl/Controls.h"

namespace vcl {

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

// What plays the file. The callbacks run on the UI thread.
class IMediaBackend {
public:
    virtual ~IMediaBackend() = default;
    // Opens the file ready to play its first frame; throws EMCIDeviceError when it cannot be played.
    virtual void Open(const std::string& posixPath) = 0;
    virtual void Close() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Seek(int64_t milliseconds) = 0;
    virtual bool CurrentFrame(VideoFrame& frame) const = 0;

    std::function<void()> onFrame;           // a new frame is ready
    std::function<void(bool failed)> onEnd;  // the play ended, or stopped with an error
};

// Plays through GStreamer (playbin, frames drawn by the display panel).
std::unique_ptr<IMediaBackend> CreateGstMediaBackend();

class TMediaPlayer : public TControl, public IVideoSource {
public:
    TMediaPlayer(AnsiString name, TControl* parent, std::unique_ptr<IMediaBackend> backend = nullptr);
    ~TMediaPlayer() override;

    const AnsiString& FileName() const { return m_fileName; }
    void SetFileName(AnsiString fileName) { m_fileName = std::move(fileName); }
    TPanel* Display() const { return m_display; }
    void SetDisplay(TPanel* display);
    bool Notify() const { return m_notify; }
    void SetNotify(bool notify) { m_notify = notify; }
    TMPModes Mode() const { return m_mode; }
    TMPNotifyValues NotifyValue() const { return m_notifyValue; }
    // The position (milliseconds) the next Play starts from.
    void SetStartPos(int64_t milliseconds) { m_startPos = milliseconds; }

    // EMCIDeviceError when there is no file name, the file cannot be played, or (Play) nothing is open.
    void Open();
    void Close();
    void Play();
    void Stop();  // pauses; Play goes on from there

    TNotifyEvent OnNotify;
    bool CurrentFrame(VideoFrame& frame) const override;

private:
    void EndPendingPlay(TMPNotifyValues value);
    void PostNotify(TMPNotifyValues value);

    std::unique_ptr<IMediaBackend> m_backend;
    std::shared_ptr<TMediaPlayer*> m_self;  // notices posted to the loop find the player through this
    AnsiString m_fileName;
    TPanel* m_display = nullptr;
    bool m_notify = false;
    bool m_playNotifies = false;  // the current play was started with Notify set
    TMPModes m_mode = TMPModes::mpNotReady;
    TMPNotifyValues m_notifyValue = TMPNotifyValues::nvSuccessful;
    int64_t m_startPos = -1;
};

}  // namespace vcl
