// GStreamer decodes the file into memory once; PulseAudio (whose protocol the
// Linux sound servers speak, PipeWire's included) plays it from there, through
// a stream of our own for each sound. Between two expiries neither framework
// has anything to do, and our own code frees all it takes.

#include "actions/HeldSound.h"

#include "actions/SoundOutput.h"

#include <QByteArray>
#include <QFile>
#include <QObject>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// The stream's buffer at the server. The start of the sound is in it before
// the expiry; later parts are asked for as it empties.
constexpr pa_usec_t StreamBufferUs = 100000;

// Turns a GStreamer error into one of the program's own reasons. The tests run from special to
// general, since the catch-all for stream and resource errors would otherwise swallow the codes
// that have a reason of their own.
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
    // Whatever the tests above did not claim, GST_STREAM_ERROR_DECODE for instance, counts as
    // damaged. Errors of other domains keep GStreamer's own text.
    if (domain == GST_STREAM_ERROR || domain == GST_RESOURCE_ERROR)
        return soundReasonDamaged();
    return text;
}

// What GStreamer's threads hand over while they decode. Shared with them, so
// it outlives a decoding that was dropped.
struct DecodeJob {
    // Guards the samples, the format, the result flags, the receiver and `done`. maxBytes and
    // `finished` are set before the decoder starts and are only read afterwards.
    std::mutex mutex;
    QByteArray pcm;
    int rate = 0;
    int channels = 0;
    qsizetype maxBytes = 0;
    bool tooLong = false;
    bool failed = false;
    QString reason;
    QObject *receiver = nullptr; // on the sound thread; cleared when dropped
    std::function<void()> finished;
    bool done = false;

    // Once only, and only while someone still waits for it.
    void finish()
    {
        std::lock_guard lock(mutex);
        if (done)
            return;
        done = true;
        // Posted with the lock held: stopDecoder() clears the receiver under the same lock before
        // deleting it, so it cannot vanish between this test and the call.
        if (receiver)
            QMetaObject::invokeMethod(receiver, finished, Qt::QueuedConnection);
    }
};

using JobRef = std::shared_ptr<DecodeJob>;

// The sink and the bus each own a JobRef on the heap and release it through this function, so the
// job lives as long as either may still call back.
void deleteJobRef(gpointer ref)
{
    delete static_cast<JobRef *>(ref);
}

// Runs on a GStreamer thread for each decoded chunk and appends it to the job, until the stream
// ends or the limit is passed.
GstFlowReturn onDecodedSample(GstAppSink *sink, gpointer ref)
{
    DecodeJob &job = **static_cast<JobRef *>(ref);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_EOS;
    bool tooLong = false;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        std::lock_guard lock(job.mutex);
        // The format is taken from the first chunk only. The sample layout is fixed by the
        // pipeline's caps; rate and channel count come from the file.
        if (job.rate == 0) {
            const GstStructure *format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
            gst_structure_get_int(format, "rate", &job.rate);
            gst_structure_get_int(format, "channels", &job.channels);
        }
        // A chunk that would pass the limit is not added at all: with maxBytes 1000000 and 999000
        // held, a chunk of 4096 makes 1003096 and ends the decoding as too long. Reaching the
        // limit exactly is still allowed.
        if (job.pcm.size() + qsizetype(map.size) > job.maxBytes)
            tooLong = job.tooLong = true;
        else
            job.pcm.append(reinterpret_cast<const char *>(map.data), qsizetype(map.size));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    if (tooLong) {
        // Called only after the block above has released the mutex, because finish() takes it
        // again and it is not recursive.
        job.finish();
        return GST_FLOW_EOS; // stops the decoder
    }
    return GST_FLOW_OK;
}

void onDecodedAll(GstAppSink *, gpointer ref)
{
    (*static_cast<JobRef *>(ref))->finish();
}

// Every message of the decoder is dropped at once (a bus nobody reads would
// keep them all); an error ends the decoding.
GstBusSyncReply onDecoderMessage(GstBus *, GstMessage *message, gpointer ref)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        DecodeJob &job = **static_cast<JobRef *>(ref);
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        {
            std::lock_guard lock(job.mutex);
            // The first error keeps its reason; later ones are mostly consequences of it. An error
            // that follows the stop for length does not turn "too long" into "failed".
            if (!job.failed && !job.tooLong) {
                job.failed = true;
                job.reason = error ? reasonFor(error->domain, error->code, QString::fromUtf8(error->message))
                                   : soundReasonDamaged();
            }
        }
        if (error)
            g_error_free(error);
        job.finish();
    }
    return GST_BUS_DROP;
}

// The sound as it is fed to the stream; touched only under the main loop's lock.
struct Feed {
    // Shares its bytes with the held sound (QByteArray copies on write), so a stream costs no
    // second copy of the samples.
    QByteArray pcm;
    qsizetype position = 0;
    bool draining = false;
};

// Runs on PulseAudio's thread, which holds the loop's lock during callbacks. It only wakes
// waitUntilSettled(), which reads the state itself.
void onStreamState(pa_stream *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void onContextState(pa_context *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

void onDrained(pa_stream *stream, int, void *)
{
    // Played to its end: paused, the stream no longer keeps the sound card busy.
    if (pa_operation *operation = pa_stream_cork(stream, 1, nullptr, nullptr))
        pa_operation_unref(operation);
}

// The server asks for more bytes whenever its buffer has room; this feeds them from the held sound
// and asks for a drain, once, when the last byte is written.
void onWritable(pa_stream *stream, size_t bytes, void *feedPointer)
{
    Feed &feed = *static_cast<Feed *>(feedPointer);
    const qsizetype left = feed.pcm.size() - feed.position;
    // For a sound of 20000 bytes and a first request of 17640, all 17640 are written; a second
    // request of the same size gets the remaining 2360, and the drain follows.
    const qsizetype count = std::min(qsizetype(bytes), left);
    if (count > 0) {
        // Without a free callback PulseAudio copies the bytes, so the feed need not keep them for
        // this write.
        pa_stream_write(stream, feed.pcm.constData() + feed.position, size_t(count), nullptr, 0, PA_SEEK_RELATIVE);
        feed.position += count;
    }
    if (feed.position >= feed.pcm.size() && !feed.draining) {
        feed.draining = true;
        if (pa_operation *operation = pa_stream_drain(stream, onDrained, nullptr))
            pa_operation_unref(operation);
    }
}

// Waits, holding the main loop's lock, until a connection or stream is ready
// (true) or has failed (false); its state callback wakes this wait.
template <typename State, typename ReadState, typename IsGood>
bool waitUntilSettled(pa_threaded_mainloop *loop, ReadState readState, State ready, IsGood isGood)
{
    // The state is read before each wait, as it may have settled already and a wake-up may be for
    // something else. The wait releases the lock while it sleeps; otherwise PulseAudio's thread
    // could not change the state.
    for (;;) {
        const State state = readState();
        if (state == ready || !isGood(state))
            return state == ready;
        pa_threaded_mainloop_wait(loop);
    }
}

class GStreamerPulseHeldSound final : public HeldSound {
public:
    explicit GStreamerPulseHeldSound(qsizetype maxBytes) : m_maxBytes(maxBytes) { }
    ~GStreamerPulseHeldSound() override
    {
        drop();
        disconnectServer();
    }

    void decode(const QString &path, QObject *context, DecodeDone done) override;
    void drop() override;
    // The rate doubles as the mark of a held sound: decodeFinished() sets it only on success, and
    // drop() sets it back to 0.
    bool isHeld() const override { return m_rate > 0; }
    bool cue(QString *reason) override;
    bool play(QString *reason) override;
    void stop() override;

private:
    void decodeFinished(const JobRef &job);
    void stopDecoder();
    bool connectServer(QString *reason);
    void disconnectServer();
    bool openStream(bool paused, QString *reason);
    void closeStream();
    bool streamIsGood() const;

    qsizetype m_maxBytes;

    // The decoding under way.
    GstElement *m_decoder = nullptr;
    // Also identifies the current decoding: a finished job that is not this one is ignored.
    JobRef m_job;
    // Exists only as target of the job's queued call; deleting it discards a call already posted
    // but not yet run.
    std::unique_ptr<QObject> m_jobReceiver;
    DecodeDone m_done;

    // The sound held.
    QByteArray m_pcm;
    int m_rate = 0;
    int m_channels = 0;

    // PulseAudio's own thread. The context and the stream belong to it, so they are used under its
    // lock and are gone before it is freed.
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    // The stream's write callback holds a bare pointer to it, so it must outlive the stream.
    std::unique_ptr<Feed> m_feed;
    bool m_played = false; // the stream was let play
};

// Builds the pipeline, hooks the job into it and starts it. The samples then arrive on GStreamer's
// threads, and decodeFinished() takes the result over on the context's thread.
void GStreamerPulseHeldSound::decode(const QString &path, QObject *context, DecodeDone done)
{
    drop();
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) {
        done(Decoded::NoDecoder, QString());
        return;
    }
    GError *error = nullptr;
    // Decoded as the file has it, only brought to 16-bit samples and at most two channels.
    GstElement *decoder = gst_parse_launch(
        "filesrc name=file ! decodebin ! audioconvert ! audioresample"
        " ! audio/x-raw,format=S16LE,layout=interleaved,channels=[1,2] ! appsink name=out sync=false",
        &error);
    // gst_parse_launch() can return an element together with an error, so each is released on its
    // own.
    if (error || !decoder) {
        if (error)
            g_error_free(error);
        if (decoder)
            gst_object_unref(decoder);
        done(Decoded::NoDecoder, QString());
        return;
    }
    m_decoder = decoder;
    m_done = std::move(done);
    m_job = std::make_shared<DecodeJob>();
    m_job->maxBytes = m_maxBytes;
    m_jobReceiver = std::make_unique<QObject>();
    m_jobReceiver->moveToThread(context->thread());
    m_job->receiver = m_jobReceiver.get();
    // The job is captured weakly because it stores this very function; a shared reference would
    // keep it alive forever.
    m_job->finished = [this, job = std::weak_ptr(m_job)] {
        if (const JobRef running = job.lock())
            decodeFinished(running);
    };

    // The path is set as a property instead of being written into the pipeline text, where spaces
    // or quotes in a file name would be parsed as syntax.
    GstElement *file = gst_bin_get_by_name(GST_BIN(decoder), "file");
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(file);
    GstElement *out = gst_bin_get_by_name(GST_BIN(decoder), "out");
    GstAppSinkCallbacks callbacks{};
    callbacks.eos = onDecodedAll;
    callbacks.new_sample = onDecodedSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(out), &callbacks, new JobRef(m_job), deleteJobRef);
    gst_object_unref(out);
    GstBus *bus = gst_element_get_bus(decoder);
    gst_bus_set_sync_handler(bus, onDecoderMessage, new JobRef(m_job), deleteJobRef);
    gst_object_unref(bus);

    if (gst_element_set_state(decoder, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        {
            std::lock_guard lock(m_job->mutex);
            if (!m_job->failed) { // mostly an error message has said why already
                m_job->failed = true;
                m_job->reason = soundReasonDamaged();
            }
        }
        // Often the error message has called finish() already; its `done` flag makes this second
        // call harmless.
        m_job->finish();
    }
}

void GStreamerPulseHeldSound::decodeFinished(const JobRef &job)
{
    if (job != m_job)
        return;
    // The decoder stops first, so that no GStreamer thread still touches the samples when they are
    // moved out below.
    stopDecoder();
    Decoded result = Decoded::Held;
    QString reason;
    {
        std::lock_guard lock(job->mutex);
        if (job->tooLong) {
            result = Decoded::TooLong;
        } else if (job->failed) {
            result = Decoded::Failed;
            reason = job->reason;
        } else if (job->rate <= 0 || job->channels <= 0) {
            // Nothing came out: no sound in it.
            result = Decoded::Failed;
            reason = soundReasonDamaged();
        } else {
            m_pcm = std::move(job->pcm);
            m_rate = job->rate;
            m_channels = job->channels;
        }
    }
    // The members are cleared before the callback runs, so it may start another decode() or call
    // drop() without its new state being overwritten here.
    m_job.reset();
    DecodeDone done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(result, reason);
}

void GStreamerPulseHeldSound::stopDecoder()
{
    // The lock covers only this block. Held while the decoder shuts down, it could block a
    // GStreamer thread waiting in finish(), and the shutdown waits for those threads.
    if (m_job) {
        std::lock_guard lock(m_job->mutex);
        m_job->receiver = nullptr;
    }
    m_jobReceiver.reset();
    if (m_decoder) {
        // An element must be back in the NULL state before its last reference goes.
        gst_element_set_state(m_decoder, GST_STATE_NULL);
        gst_object_unref(m_decoder);
        m_decoder = nullptr;
    }
}

void GStreamerPulseHeldSound::drop()
{
    stopDecoder();
    m_job.reset();
    m_done = nullptr;
    // Only the stream is closed. The server connection stays for the next sound, until the
    // destructor or a reconnection ends it.
    closeStream();
    m_pcm = QByteArray();
    m_rate = 0;
    m_channels = 0;
}

// Reuses a connection that is ready; otherwise clears away the old one and blocks the caller until
// the server accepts or refuses.
bool GStreamerPulseHeldSound::connectServer(QString *reason)
{
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    disconnectServer(); // a server that went away is reached anew
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
        *reason = soundReasonNoOutput();
        disconnectServer();
        return false;
    }
    pa_threaded_mainloop_lock(m_loop);
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Lumbo Timer");
    bool ready = false;
    if (m_context) {
        pa_context_set_state_callback(m_context, onContextState, m_loop);
        // PA_CONTEXT_NOAUTOSPAWN: with no sound server running the attempt fails instead of
        // starting one.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            ready = waitUntilSettled(
                m_loop, [this] { return pa_context_get_state(m_context); }, PA_CONTEXT_READY,
                [](pa_context_state_t state) { return PA_CONTEXT_IS_GOOD(state); });
        }
    }
    // Unlocked before any cleanup: disconnectServer() takes the lock itself and stops the loop,
    // which must not be done while holding it.
    pa_threaded_mainloop_unlock(m_loop);
    if (!ready) {
        *reason = soundReasonNoOutput();
        disconnectServer();
    }
    return ready;
}

// Takes things down in reverse order of their making: stream, context, loop. Copes with a
// connection only half made, since each part is tested for null.
void GStreamerPulseHeldSound::disconnectServer()
{
    closeStream();
    if (m_context) {
        pa_threaded_mainloop_lock(m_loop);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_unlock(m_loop);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

// Replaces any stream by a new one that starts at the sound's first byte. With `paused` it is
// created corked and waits for play(); otherwise it plays as soon as it has data.
bool GStreamerPulseHeldSound::openStream(bool paused, QString *reason)
{
    closeStream();
    if (!isHeld())
        return false;
    if (!connectServer(reason))
        return false;
    const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(m_rate), uint8_t(m_channels)};
    if (!pa_sample_spec_valid(&format)) {
        *reason = soundReasonUnknownFormat();
        return false;
    }
    pa_buffer_attr buffer;
    // uint32_t(-1) leaves a value to the server's choice, here and below.
    buffer.maxlength = uint32_t(-1);
    // For 44100 Hz in stereo, 100 ms are 4410 frames of 4 bytes, so 17640 bytes.
    buffer.tlength = uint32_t(pa_usec_to_bytes(StreamBufferUs, &format));
    buffer.prebuf = 0; // plays as soon as it may: the start is in it already
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);

    m_feed = std::make_unique<Feed>();
    m_feed->pcm = m_pcm;
    pa_threaded_mainloop_lock(m_loop);
    m_stream = pa_stream_new(m_context, "Lumbo Timer", &format, nullptr);
    bool ready = false;
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, onStreamState, m_loop);
        pa_stream_set_write_callback(m_stream, onWritable, m_feed.get());
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (paused ? PA_STREAM_START_CORKED : 0));
        if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) >= 0) {
            ready = waitUntilSettled(
                m_loop, [this] { return pa_stream_get_state(m_stream); }, PA_STREAM_READY,
                [](pa_stream_state_t state) { return PA_STREAM_IS_GOOD(state); });
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    m_played = !paused;
    if (!ready) {
        *reason = soundReasonNoOutput();
        closeStream();
    }
    return ready;
}

void GStreamerPulseHeldSound::closeStream()
{
    if (m_stream) {
        pa_threaded_mainloop_lock(m_loop);
        // The callbacks are removed first, so that disconnecting wakes nobody and nothing reaches
        // into the feed, which is freed below.
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        pa_threaded_mainloop_unlock(m_loop);
        m_stream = nullptr;
    }
    m_feed.reset();
    m_played = false;
}

bool GStreamerPulseHeldSound::streamIsGood() const
{
    if (!m_stream)
        return false;
    // Both states are needed: a stream cued long ago is of no use once the server has gone, and
    // cue() and play() then open a new one.
    pa_threaded_mainloop_lock(m_loop);
    const bool good = pa_stream_get_state(m_stream) == PA_STREAM_READY
        && pa_context_get_state(m_context) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(m_loop);
    return good;
}

bool GStreamerPulseHeldSound::cue(QString *reason)
{
    // A stream that was let play is never rewound; it is replaced, which also cuts off a sound
    // still playing.
    if (m_stream && !m_played && streamIsGood())
        return true; // cued already
    return openStream(true, reason);
}

bool GStreamerPulseHeldSound::play(QString *reason)
{
    // The slow path, for a sound not cued, cued and played already, or cued at a server since
    // lost: the stream is opened now, unpaused.
    if (!m_stream || m_played || !streamIsGood())
        return openStream(false, reason);
    pa_threaded_mainloop_lock(m_loop);
    // Uncorking is only requested; the server's answer is not awaited, so the caller goes on at
    // once.
    if (pa_operation *operation = pa_stream_cork(m_stream, 0, nullptr, nullptr))
        pa_operation_unref(operation);
    pa_threaded_mainloop_unlock(m_loop);
    m_played = true;
    return true;
}

void GStreamerPulseHeldSound::stop()
{
    // m_played stays set after the sound has run out, so a stop() then closes the finished stream
    // as well.
    if (m_played)
        closeStream();
}

} // namespace

std::unique_ptr<HeldSound> makeHeldSound(qsizetype maxBytes)
{
    return std::make_unique<GStreamerPulseHeldSound>(maxBytes);
}
