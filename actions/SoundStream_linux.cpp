#include "actions/SoundStream_linux.h"

#include "actions/SoundOutput.h"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QObject>

#include <alsa/asoundlib.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSound)

namespace {

// One format for every file, so that the output opens while the decoder
// still looks at the file: 16-bit stereo at 48 kHz, what PipeWire runs at.
constexpr int Rate = 48000;
constexpr int Channels = 2;
constexpr int FrameBytes = Channels * 2;
// What the decoder may be ahead of the output (the bounded queue)...
constexpr guint64 QueueNs = 3 * GST_SECOND;
// ...and the output's own buffer once it plays: a second of load costs no gap.
constexpr pa_usec_t ServerBufferUs = 2 * PA_USEC_PER_SEC;
constexpr unsigned AlsaBufferUs = 500000;
// A sound server that has not answered by then is taken as silent.
constexpr pa_usec_t ServerAnswerUs = 1500 * PA_USEC_PER_MSEC;
// How often a starved output looks for decoded sound again.
constexpr pa_usec_t RefillUs = 20 * PA_USEC_PER_MSEC;
constexpr GstClockTime AlsaPollNs = 100 * GST_MSECOND;

QString reasonFor(GQuark domain, int code, const QString &text)
{
    if (domain == GST_RESOURCE_ERROR
        && (code == GST_RESOURCE_ERROR_OPEN_READ || code == GST_RESOURCE_ERROR_NOT_AUTHORIZED
            || code == GST_RESOURCE_ERROR_NOT_FOUND))
        return soundReasonNoAccess();
    if (domain == GST_STREAM_ERROR && code == GST_STREAM_ERROR_TYPE_NOT_FOUND) {
        // An empty or nearly empty file has too little to tell its type by.
        return text.contains(u"no data") || text.contains(u"enough data") ? soundReasonDamaged()
                                                                          : soundReasonUnknownFormat();
    }
    // Its type was known, but its parser found nothing it could read: cut short.
    if (domain == GST_STREAM_ERROR && code == GST_STREAM_ERROR_WRONG_TYPE)
        return soundReasonDamaged();
    if ((domain == GST_STREAM_ERROR
         && (code == GST_STREAM_ERROR_CODEC_NOT_FOUND || code == GST_STREAM_ERROR_FORMAT
             || code == GST_STREAM_ERROR_NOT_IMPLEMENTED))
        || (domain == GST_CORE_ERROR && code == GST_CORE_ERROR_MISSING_PLUGIN))
        return soundReasonUnknownFormat();
    if (domain == GST_STREAM_ERROR || domain == GST_RESOURCE_ERROR)
        return soundReasonDamaged();
    return text;
}

} // namespace

struct SoundStream::Core : std::enable_shared_from_this<Core> {
    QString path;
    QObject *context = nullptr;
    Listener listener;   // on the context's thread
    bool closed = false; // on the context's thread: news of it is dropped

    GstElement *decoder = nullptr;
    GstAppSink *queueEnd = nullptr; // the decoder's
    std::atomic<bool> playRequested{false};
    std::atomic<bool> cued{false};
    std::atomic<bool> over{false}; // Failed, Ended or BrokeOff was told

    // The sound server; touched under the main loop's lock.
    pa_threaded_mainloop *loop = nullptr;
    pa_context *server = nullptr;
    pa_stream *stream = nullptr;
    pa_time_event *timer = nullptr; // the answer's deadline, then the refill
    QByteArray rest;                // the part of a decoded piece that did not fit
    bool wroteAny = false;
    bool draining = false;
    bool serverAnswered = false;

    // ALSA, when no sound server is there.
    std::atomic<bool> viaAlsa{false};
    std::thread alsa;
    std::mutex alsaMutex;
    std::condition_variable alsaWake;
    bool alsaStop = false;

    void post(Event event, const QString &reason)
    {
        QMetaObject::invokeMethod(
            context,
            [weak = weak_from_this(), event, reason] {
                const std::shared_ptr<Core> core = weak.lock();
                if (core && !core->closed)
                    core->listener(event, reason);
            },
            Qt::QueuedConnection);
    }
    // The one last word: Failed before the sound was let go, BrokeOff after.
    void fail(const QString &reason)
    {
        if (!over.exchange(true))
            post(playRequested && cued ? Event::BrokeOff : Event::Failed, reason);
    }
    void markCued()
    {
        if (!cued.exchange(true)) {
            qCDebug(lcSound) << "cued" << path << (viaAlsa ? "at ALSA" : "at the sound server");
            post(Event::Cued, QString());
        }
    }

    bool startDecoder();
    // A piece of decoded sound, or none yet (end of file: isEos).
    QByteArray take(GstClockTime waitNs);
    bool decodedAll() const { return gst_app_sink_is_eos(queueEnd); }

    void connectServer();
    void openServerStream();
    void fill();
    void uncork();
    void closeServer();

    void runAlsa();
};

// ---- the decoder --------------------------------------------------------------

// Runs on GStreamer's threads: every message is dropped at once (a bus that
// nobody reads would keep them all); an error ends the sound. A handler that
// drops a message unrefs it: each message holds a reference to the decoder.
static GstBusSyncReply onDecoderMessage(GstBus *, GstMessage *message, gpointer corePointer)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        auto *core = static_cast<SoundStream::Core *>(corePointer);
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = error ? QString::fromUtf8(error->message) : QString();
        qCDebug(lcSound) << "decoder failed:" << core->path << text;
        core->fail(error ? reasonFor(error->domain, error->code, text) : soundReasonDamaged());
        if (error)
            g_error_free(error);
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Joins decodebin's first audio output to the converter.
static void onDecodedPad(GstElement *, GstPad *pad, gpointer convert)
{
    GstPad *input = gst_element_get_static_pad(GST_ELEMENT(convert), "sink");
    if (!gst_pad_is_linked(input))
        gst_pad_link(pad, input);
    gst_object_unref(input);
}

// Decoders stopped are kept for the next sounds: each new GStreamer pipeline
// leaves a little of its set-up behind for good (about 0.1 MB per 1000), one
// used again nothing. Two: a cue may be made while the last sound still plays.
// Touched on the streams' owner thread only.
static std::vector<GstElement *> &idleDecoders()
{
    static std::vector<GstElement *> idle;
    return idle;
}
constexpr size_t KeptDecoders = 2;

static void putAwayDecoder(GstElement *decoder)
{
    gst_element_set_state(decoder, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(decoder);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    if (idleDecoders().size() < KeptDecoders)
        idleDecoders().push_back(decoder);
    else
        gst_object_unref(decoder);
}

bool SoundStream::Core::startDecoder()
{
    if (!idleDecoders().empty()) {
        decoder = idleDecoders().back();
        idleDecoders().pop_back();
    }
    // Two chains, joined when decodebin has found the file's type: its own
    // link for that (gst_parse_launch's) joins only once, and a decoder is
    // used again for later sounds.
    const QByteArray description = "filesrc name=file ! decodebin name=decode"
                                   "  audioconvert name=convert ! audioresample"
                                   " ! audio/x-raw,format=S16LE,layout=interleaved,channels="
        + QByteArray::number(Channels) + ",rate=" + QByteArray::number(Rate)
        + " ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=" + QByteArray::number(QueueNs)
        + " ! appsink name=out sync=false max-buffers=4";
    GError *error = nullptr;
    if (!decoder)
        decoder = gst_parse_launch(description.constData(), &error);
    if (error || !decoder) {
        qCDebug(lcSound) << "no decoder:" << (error ? error->message : "");
        if (error)
            g_error_free(error);
        return false;
    }
    if (!g_object_get_data(G_OBJECT(decoder), "joined")) {
        GstElement *decode = gst_bin_get_by_name(GST_BIN(decoder), "decode");
        GstElement *convert = gst_bin_get_by_name(GST_BIN(decoder), "convert");
        g_signal_connect_object(decode, "pad-added", G_CALLBACK(onDecodedPad), convert, GConnectFlags(0));
        gst_object_unref(convert);
        gst_object_unref(decode);
        g_object_set_data(G_OBJECT(decoder), "joined", decoder);
    }
    GstElement *file = gst_bin_get_by_name(GST_BIN(decoder), "file");
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(file);
    GstElement *out = gst_bin_get_by_name(GST_BIN(decoder), "out");
    queueEnd = GST_APP_SINK(out);
    gst_object_unref(out); // the decoder keeps it
    GstBus *bus = gst_element_get_bus(decoder);
    gst_bus_set_sync_handler(bus, onDecoderMessage, this, nullptr);
    gst_object_unref(bus);
    // Playing, unsynchronised: it decodes until the queue is full, then waits.
    if (gst_element_set_state(decoder, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(soundReasonDamaged()); // mostly an error message has said why already
    return true;
}

QByteArray SoundStream::Core::take(GstClockTime waitNs)
{
    GstSample *sample = gst_app_sink_try_pull_sample(queueEnd, waitNs);
    if (!sample)
        return QByteArray();
    QByteArray piece;
    GstMapInfo map;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        piece = QByteArray(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return piece;
}

// ---- the sound server ---------------------------------------------------------
// Everything below runs on the main loop's thread, or holds its lock.

static void onServerAnswerLate(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *corePointer)
{
    auto *core = static_cast<SoundStream::Core *>(corePointer);
    if (!core->serverAnswered) {
        qCDebug(lcSound) << "the sound server did not answer in time";
        core->fail(soundReasonServerSilent());
    } else {
        core->fill(); // the refill
    }
}

static void onServerState(pa_context *server, void *corePointer)
{
    auto *core = static_cast<SoundStream::Core *>(corePointer);
    const pa_context_state_t state = pa_context_get_state(server);
    if (state == PA_CONTEXT_READY) {
        core->openServerStream();
    } else if (state == PA_CONTEXT_FAILED && !core->stream) {
        if (core->viaAlsa)
            return; // told already: a connect that fails at once says so twice
        // No server there at all (a refused or missing socket): ALSA's
        // default device plays instead, when there is one. The main loop
        // thread starts it; the stream's destructor ends it after this thread.
        qCDebug(lcSound) << "no sound server:" << pa_strerror(pa_context_errno(server)) << "- trying ALSA";
        core->serverAnswered = true; // no deadline for ALSA's open
        core->viaAlsa = true;
        core->alsa = std::thread([core] { core->runAlsa(); });
    } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        qCDebug(lcSound) << "lost the sound server:" << pa_strerror(pa_context_errno(server));
        core->fail(core->playRequested && core->cued ? soundReasonConnectionLost() : soundReasonNoOutput());
    }
}

static void onStreamState(pa_stream *stream, void *corePointer)
{
    auto *core = static_cast<SoundStream::Core *>(corePointer);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        core->serverAnswered = true;
        core->fill();
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        qCDebug(lcSound) << "the sound server closed the stream";
        core->fail(core->playRequested && core->cued ? soundReasonConnectionLost() : soundReasonNoOutput());
    }
}

static void onWritable(pa_stream *, size_t, void *corePointer)
{
    static_cast<SoundStream::Core *>(corePointer)->fill();
}

static void onDrained(pa_stream *, int success, void *corePointer)
{
    auto *core = static_cast<SoundStream::Core *>(corePointer);
    if (success && !core->over.exchange(true)) {
        qCDebug(lcSound) << "drained" << core->path;
        core->post(SoundStream::Event::Ended, QString());
    }
}

static void onWoken(pa_context *, int success, void *corePointer)
{
    auto *core = static_cast<SoundStream::Core *>(corePointer);
    qCDebug(lcSound) << (success ? "woke the sleeping output" : "the sleeping output could not be woken");
    if (!success)
        core->fail(soundReasonAsleep());
}

void SoundStream::Core::connectServer()
{
    loop = pa_threaded_mainloop_new();
    if (!loop || pa_threaded_mainloop_start(loop) < 0) {
        fail(soundReasonNoOutput());
        return;
    }
    pa_threaded_mainloop_lock(loop);
    server = pa_context_new(pa_threaded_mainloop_get_api(loop), "Lumbo Timer");
    if (server) {
        pa_context_set_state_callback(server, onServerState, this);
        timer = pa_context_rttime_new(server, pa_rtclock_now() + ServerAnswerUs, onServerAnswerLate, this);
        if (pa_context_connect(server, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            onServerState(server, this); // failed at once: the same as failed later
    } else {
        fail(soundReasonNoOutput());
    }
    pa_threaded_mainloop_unlock(loop);
}

void SoundStream::Core::openServerStream()
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, Channels};
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(ServerBufferUs, &format));
    buffer.prebuf = 0; // plays as soon as it is let go: the start is in it already
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    stream = pa_stream_new(server, "Lumbo Timer", &format, nullptr);
    if (!stream) {
        fail(soundReasonNoOutput());
        return;
    }
    pa_stream_set_state_callback(stream, onStreamState, this);
    pa_stream_set_write_callback(stream, onWritable, this);
    // No device named: the server's default, and its next default when the user changes it.
    if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_START_CORKED, nullptr, nullptr) < 0)
        fail(soundReasonNoOutput());
}

void SoundStream::Core::fill()
{
    if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY || over)
        return;
    size_t room = pa_stream_writable_size(stream);
    while (room > 0) {
        if (rest.isEmpty())
            rest = take(0);
        if (rest.isEmpty())
            break;
        const size_t count = std::min(room, size_t(rest.size()));
        pa_stream_write(stream, rest.constData(), count, nullptr, 0, PA_SEEK_RELATIVE);
        rest.remove(0, qsizetype(count));
        room -= count;
        wroteAny = true;
    }
    const bool all = rest.isEmpty() && decodedAll();
    if (all && !wroteAny) {
        fail(soundReasonDamaged()); // a file with no sound in it
        return;
    }
    if (wroteAny && (room == 0 || all) && !cued) {
        markCued();
        if (playRequested)
            uncork();
    }
    if (all && playRequested && !draining) {
        draining = true;
        if (pa_operation *operation = pa_stream_drain(stream, onDrained, this))
            pa_operation_unref(operation);
    } else if (!all && room > 0) {
        // Starved (the decoder is behind, or the cue has room): look again soon.
        pa_context_rttime_restart(server, timer, pa_rtclock_now() + RefillUs);
    }
}

void SoundStream::Core::uncork()
{
    if (pa_operation *operation = pa_stream_cork(stream, 0, nullptr, nullptr))
        pa_operation_unref(operation);
    qCDebug(lcSound) << "uncorked" << path;
    // A sink suspended by hand stays silent for a stream that starts; wake it,
    // as PipeWire does by itself.
    if (pa_stream_is_suspended(stream) == 1) {
        qCDebug(lcSound) << "the output sleeps: waking it";
        if (pa_operation *operation = pa_context_suspend_sink_by_index(server, pa_stream_get_device_index(stream), 0,
                                                                       onWoken, this))
            pa_operation_unref(operation);
    }
    fill(); // starts the drain of a short sound that is all there
}

void SoundStream::Core::closeServer()
{
    if (!loop)
        return;
    pa_threaded_mainloop_lock(loop);
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (server) {
        if (timer)
            pa_threaded_mainloop_get_api(loop)->time_free(timer);
        pa_context_set_state_callback(server, nullptr, nullptr);
        pa_context_disconnect(server);
        pa_context_unref(server);
        server = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

// ---- ALSA -----------------------------------------------------------------------

void SoundStream::Core::runAlsa()
{
    snd_pcm_t *pcm = nullptr;
    int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error >= 0)
        error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, Channels, Rate, 1,
                                   AlsaBufferUs);
    snd_pcm_uframes_t bufferFrames = 0;
    if (error >= 0) {
        // Started by play(), not by a full buffer: the cue.
        snd_pcm_sw_params_t *software;
        snd_pcm_sw_params_alloca(&software);
        snd_pcm_uframes_t boundary = 0, period = 0;
        snd_pcm_get_params(pcm, &bufferFrames, &period);
        snd_pcm_sw_params_current(pcm, software);
        snd_pcm_sw_params_get_boundary(software, &boundary);
        snd_pcm_sw_params_set_start_threshold(pcm, software, boundary);
        error = snd_pcm_sw_params(pcm, software);
    }
    if (error < 0) {
        qCDebug(lcSound) << "no ALSA device either:" << snd_strerror(error);
        if (pcm)
            snd_pcm_close(pcm);
        fail(soundReasonNoOutput());
        return;
    }
    qCDebug(lcSound) << "playing through ALSA's default device";
    QByteArray piece;
    bool wrote = false, started = false;
    const auto stopped = [this] {
        std::lock_guard lock(alsaMutex);
        return alsaStop;
    };
    while (!stopped() && !over) {
        if (!started && playRequested && cued) {
            snd_pcm_start(pcm);
            started = true;
            qCDebug(lcSound) << "started ALSA" << path;
        }
        if (piece.isEmpty())
            piece = take(AlsaPollNs);
        if (piece.isEmpty()) {
            if (!decodedAll())
                continue;
            if (!wrote) {
                fail(soundReasonDamaged());
                break;
            }
            markCued(); // a short sound, all of it at the device
            if (!started) {
                std::unique_lock lock(alsaMutex);
                alsaWake.wait_for(lock, std::chrono::milliseconds(100));
                continue;
            }
            // Played out once the device has nothing left.
            snd_pcm_sframes_t available = snd_pcm_avail(pcm);
            if (available < 0 || snd_pcm_uframes_t(available) >= bufferFrames) {
                if (!over.exchange(true)) {
                    qCDebug(lcSound) << "drained" << path;
                    post(Event::Ended, QString());
                }
                break;
            }
            std::unique_lock lock(alsaMutex);
            alsaWake.wait_for(lock, std::chrono::milliseconds(20));
            continue;
        }
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, piece.constData(),
                                                         snd_pcm_uframes_t(piece.size() / FrameBytes));
        if (written == -EAGAIN) {
            if (!started)
                markCued(); // the device's buffer is full and waits for play()
            if (!started) {
                std::unique_lock lock(alsaMutex);
                alsaWake.wait_for(lock, std::chrono::milliseconds(100));
            } else {
                snd_pcm_wait(pcm, 100);
            }
            continue;
        }
        if (written < 0 && snd_pcm_recover(pcm, int(written), 1) < 0) {
            qCDebug(lcSound) << "ALSA failed:" << snd_strerror(int(written));
            fail(soundReasonDeviceGone());
            break;
        }
        if (written > 0) {
            piece.remove(0, qsizetype(written) * FrameBytes);
            wrote = true;
        }
    }
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
}

// ---- the stream -----------------------------------------------------------------

SoundStream::SoundStream(const QString &path, QObject *context, Listener listener) : m_core(std::make_shared<Core>())
{
    m_core->path = path;
    m_core->context = context;
    m_core->listener = std::move(listener);
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) {
        m_core->fail(soundReasonNoDecoder());
        return;
    }
    if (!m_core->startDecoder()) {
        m_core->fail(soundReasonNoDecoder());
        return;
    }
    m_core->connectServer();
}

SoundStream::~SoundStream()
{
    m_core->closed = true;
    // The output first, so that nothing waits for the decoder any more.
    m_core->closeServer();
    if (m_core->alsa.joinable()) {
        {
            std::lock_guard lock(m_core->alsaMutex);
            m_core->alsaStop = true;
        }
        m_core->alsaWake.notify_all();
        m_core->alsa.join();
    }
    if (m_core->decoder)
        putAwayDecoder(m_core->decoder);
}

void SoundStream::play()
{
    Core &core = *m_core;
    if (core.loop) {
        pa_threaded_mainloop_lock(core.loop);
        core.playRequested = true;
        if (core.cued && core.stream)
            core.uncork();
        pa_threaded_mainloop_unlock(core.loop);
    } else {
        core.playRequested = true;
    }
    core.alsaWake.notify_all();
}

bool SoundStream::isCued() const
{
    return m_core->cued;
}
