// Qt's GStreamer pipeline counts as live, so its audio sink delays the first
// sample by its whole buffer (200 ms by default) before playing. A gong needs
// no such reserve: every audio sink added to a bin from now on gets a shorter
// buffer, which brings the first sample forward by about 150 ms.

#include "actions/SoundLatency.h"

#include <gst/gst.h>

namespace {

constexpr gint64 BufferTimeUs = 50000;  // what the sink keeps queued
constexpr gint64 LatencyTimeUs = 10000; // the size of one write

gboolean onElementAdded(GSignalInvocationHint *, guint count, const GValue *values, gpointer)
{
    // element-added(GstBin *bin, GstElement *element)
    if (count < 2)
        return TRUE;
    auto *element = static_cast<GObject *>(g_value_get_object(&values[1]));
    if (!element)
        return TRUE;
    GObjectClass *type = G_OBJECT_GET_CLASS(element);
    // Audio sinks (GstAudioBaseSink and its kind) are those with both properties.
    if (g_object_class_find_property(type, "buffer-time") && g_object_class_find_property(type, "latency-time")) {
        g_object_set(element, "buffer-time", BufferTimeUs, "latency-time", LatencyTimeUs, nullptr);
    }
    return TRUE; // stay installed
}

class GStreamerSoundLatency final : public SoundLatency {
public:
    void shortenSoundLatency() override;
};

} // namespace

void GStreamerSoundLatency::shortenSoundLatency()
{
    static bool installed = false;
    if (installed || !gst_is_initialized())
        return;
    const guint signal = g_signal_lookup("element-added", GST_TYPE_BIN);
    if (signal == 0)
        return;
    g_signal_add_emission_hook(signal, 0, onElementAdded, nullptr, nullptr);
    installed = true;
}

std::unique_ptr<SoundLatency> makeSoundLatency()
{
    return std::make_unique<GStreamerSoundLatency>();
}
