/*
 * Chooses the audio sink for playback, or under test a silent one that adds up the duration of the
 * buffers it gets. The test switch and the counter are atomic because buffers are counted on a
 * streaming thread.
 */
#include "platform/media/SoundOutput.h"

#include "platform/media/Media.h"

#include <atomic>

namespace velmora::media {

namespace {

std::atomic<bool> g_testOutput{false};
std::atomic<qint64> g_testPlayedNs{0};

void countSound(GstElement*, GstBuffer* buffer, GstPad*, gpointer)
{
    if (GST_BUFFER_DURATION_IS_VALID(buffer))
        g_testPlayedNs += qint64(GST_BUFFER_DURATION(buffer));
}

} // namespace

void setTestSoundOutput(bool on)
{
    // Switching either way restarts the count, so read testSoundPlayed() before turning the test
    // output off.
    g_testPlayedNs = 0;
    g_testOutput = on;
}

qint64 testSoundPlayed()
{
    return g_testPlayedNs / GST_MSECOND;
}

namespace detail {

GstElement* soundOutput()
{
    if (g_testOutput) {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", TRUE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(sink, "handoff", G_CALLBACK(countSound), nullptr);
        return sink;
    }
    for (const char* name : {"pulsesink", "alsasink"}) {
        GstElement* sink = gst_element_factory_make(name, nullptr);
        if (!sink)
            continue;
        // An element can exist without a usable device; reaching READY opens it. It goes back to
        // NULL before being returned or released, as GStreamer requires of an element being
        // disposed of.
        const bool works = gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        gst_element_set_state(sink, GST_STATE_NULL);
        if (works)
            return sink;
        gst_object_unref(sink);
    }
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

} // namespace detail

} // namespace velmora::media
