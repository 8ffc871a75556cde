// Movies through GStreamer: playbin with an application sink that keeps the latest frame as 32-bit BGRx,
// which the display panel draws. Bus messages (end of stream, errors) come to the UI thread's main loop.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "vcl/Exceptions.h"
#include "vcl/MediaPlayer.h"

namespace vcl {

namespace {

constexpr GstClockTime kOpenTimeout = 10 * GST_SECOND;

bool StartGstreamer() {
    static const bool ok = gst_init_check(nullptr, nullptr, nullptr) != FALSE;
    return ok;
}

class GstMediaBackend : public IMediaBackend {
public:
    ~GstMediaBackend() override {
        Close();
        *m_self = nullptr;  // frame notices still queued find nothing
    }

    void Open(const std::string& posixPath) override {
        Close();
        if (!StartGstreamer()) throw EMCIDeviceError("The media system cannot start");
        GError* error = nullptr;
        gchar* uri = gst_filename_to_uri(posixPath.c_str(), &error);
        if (!uri) {
            g_clear_error(&error);
            throw EMCIDeviceError("Invalid media file name");
        }
        m_playbin = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        if (!m_playbin || !sink) {
            g_free(uri);
            if (sink) gst_object_unref(sink);
            Release();
            throw EMCIDeviceError("The media system lacks its playback elements");
        }
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
        g_object_set(sink, "caps", caps, "max-buffers", 2u, "drop", TRUE, "sync", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_preroll = &GstMediaBackend::OnPreroll;
        callbacks.new_sample = &GstMediaBackend::OnSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        g_object_set(m_playbin, "uri", uri, "video-sink", sink, nullptr);
        g_free(uri);

        // Ready to play: wait for the first frame, and fail on an error or a file without video.
        GstStateChangeReturn change = gst_element_set_state(m_playbin, GST_STATE_PAUSED);
        if (change == GST_STATE_CHANGE_ASYNC) change = gst_element_get_state(m_playbin, nullptr, nullptr, kOpenTimeout);
        gint videoStreams = 0;
        if (change != GST_STATE_CHANGE_FAILURE && change != GST_STATE_CHANGE_ASYNC) {
            g_object_get(m_playbin, "n-video", &videoStreams, nullptr);
        }
        if (change == GST_STATE_CHANGE_FAILURE || change == GST_STATE_CHANGE_ASYNC || videoStreams <= 0) {
            std::string reason = PopError();
            Release();
            throw EMCIDeviceError("The movie cannot be played" + (reason.empty() ? "" : ": " + reason));
        }
        GstBus* bus = gst_element_get_bus(m_playbin);
        m_busWatch = gst_bus_add_watch(bus, &GstMediaBackend::OnBusMessage, this);
        gst_object_unref(bus);
    }

    void Close() override { Release(); }

    void Play() override {
        if (m_playbin) gst_element_set_state(m_playbin, GST_STATE_PLAYING);
    }

    void Pause() override {
        if (m_playbin) gst_element_set_state(m_playbin, GST_STATE_PAUSED);
    }

    void Seek(int64_t milliseconds) override {
        if (m_playbin) {
            gst_element_seek_simple(m_playbin, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                    milliseconds * GST_MSECOND);
        }
    }

    bool CurrentFrame(VideoFrame& frame) const override {
        std::lock_guard<std::mutex> lock(m_frameMutex);
        if (!m_hasFrame) return false;
        frame = m_frame;
        return true;
    }

private:
    void Release() {
        if (m_busWatch) g_source_remove(m_busWatch);
        m_busWatch = 0;
        if (m_playbin) {
            gst_element_set_state(m_playbin, GST_STATE_NULL);
            gst_object_unref(m_playbin);
            m_playbin = nullptr;
        }
        std::lock_guard<std::mutex> lock(m_frameMutex);
        m_hasFrame = false;
        m_frame = VideoFrame();
    }

    std::string PopError() {
        std::string text;
        GstBus* bus = gst_element_get_bus(m_playbin);
        if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            if (error) text = error->message;
            g_clear_error(&error);
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        return text;
    }

    // Streaming thread: keep the frame, then tell the UI thread once.
    void Keep(GstSample* sample) {
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstCaps* caps = gst_sample_get_caps(sample);
        GstMapInfo map;
        if (!buffer || !caps || !gst_video_info_from_caps(&info, caps) || !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            return;
        }
        const int width = GST_VIDEO_INFO_WIDTH(&info), height = GST_VIDEO_INFO_HEIGHT(&info);
        const int srcStride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        const size_t offset = GST_VIDEO_INFO_PLANE_OFFSET(&info, 0);
        const int stride = width * 4;
        if (width > 0 && height > 0 && srcStride >= stride &&
            offset + size_t(srcStride) * size_t(height - 1) + size_t(stride) <= map.size) {
            std::lock_guard<std::mutex> lock(m_frameMutex);
            m_frame.width = width;
            m_frame.height = height;
            m_frame.stride = stride;
            m_frame.pixels.resize(size_t(stride) * size_t(height));
            for (int y = 0; y < height; ++y) {
                memcpy(m_frame.pixels.data() + size_t(y) * size_t(stride),
                       map.data + offset + size_t(y) * size_t(srcStride), size_t(stride));
            }
            m_hasFrame = true;
        }
        gst_buffer_unmap(buffer, &map);
        if (!m_framePosted.exchange(true)) {
            g_idle_add_full(G_PRIORITY_DEFAULT, &GstMediaBackend::DeliverFrame, new Token(m_self),
                            [](gpointer token) { delete static_cast<Token*>(token); });
        }
    }

    static GstFlowReturn OnPreroll(GstAppSink* sink, gpointer self) {
        if (GstSample* sample = gst_app_sink_pull_preroll(sink)) {
            static_cast<GstMediaBackend*>(self)->Keep(sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    static GstFlowReturn OnSample(GstAppSink* sink, gpointer self) {
        if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
            static_cast<GstMediaBackend*>(self)->Keep(sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    }

    static gboolean DeliverFrame(gpointer data) {
        GstMediaBackend* self = **static_cast<Token*>(data);
        if (!self) return G_SOURCE_REMOVE;
        self->m_framePosted = false;
        if (self->m_playbin && self->onFrame) self->onFrame();
        return G_SOURCE_REMOVE;
    }

    static gboolean OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* self = static_cast<GstMediaBackend*>(data);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            if (self->onEnd) self->onEnd(false);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            if (self->m_playbin) gst_element_set_state(self->m_playbin, GST_STATE_PAUSED);
            if (self->onEnd) self->onEnd(true);
        }
        return G_SOURCE_CONTINUE;
    }

    using Token = std::shared_ptr<GstMediaBackend*>;

    Token m_self = std::make_shared<GstMediaBackend*>(this);
    GstElement* m_playbin = nullptr;
    guint m_busWatch = 0;
    mutable std::mutex m_frameMutex;
    VideoFrame m_frame;
    bool m_hasFrame = false;
    std::atomic<bool> m_framePosted{false};
};

}  // namespace

std::unique_ptr<IMediaBackend> CreateGstMediaBackend() { return std::make_unique<GstMediaBackend>(); }

}  // namespace vcl
