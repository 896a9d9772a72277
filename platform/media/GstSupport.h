#pragma once

// GStreamer helpers shared by the media layer's own files; not part of its interface.

#include <QImage>
#include <QObject>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>

namespace velmora::media::detail {

template <class T> struct GstUnref
{
    void operator()(T* p) const
    {
        if (p)
            gst_object_unref(p);
    }
};
template <class T> using GstPtr = std::unique_ptr<T, GstUnref<T>>;

QString fromUtf8(const gchar* s);

// A message kept alive for the queued call that handles it in the object's thread.
std::shared_ptr<GstMessage> keepMessage(GstMessage* m);

// A frame of the appsink (BGRx) as a QImage of its own.
QImage imageOfSample(GstSample* sample);

// Severity and text of an error, warning or info message of a bus.
struct BusReport
{
    QString severity;
    QString message;
    GQuark domain = 0;
    int code = 0;
    QString source;
};

BusReport reportOf(GstMessage* msg);

GstCaps* bgrxCaps();

// Hands an error, warning or end of stream of a pipeline's bus (in GStreamer's thread) to
// `handle`, run in the thread of `context`, unless `generation` has moved on by then: the pipeline
// it came from was stopped meanwhile. Other messages are left.
void forwardMessage(GstMessage* msg, QObject* context, const std::atomic<int>* generation,
                    std::function<void(GstMessage*)> handle);

// Stops a pipeline, leaves its bus without a handler and lets it go.
void releasePipeline(GstElement* pipeline);

// Recording and still names in a folder: prefix, four digits, extension; the next one after
// the highest there, so a file is never overwritten. A file of that name with a further
// extension (a recording still being encoded, "vg0001.avi.captura") holds its number too.
QString nextSequentialName(const QString& folder, const QString& prefix, const QString& extension);

} // namespace velmora::media::detail
