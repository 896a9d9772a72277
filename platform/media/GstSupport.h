#pragma once

// GStreamer helpers shared by the media layer's own files; not part of its interface.

#include <QImage>
#include <QString>

#include <gst/gst.h>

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

// Recording and still names in a folder: prefix, four digits, extension; the next one after
// the highest there, so a file is never overwritten.
QString nextSequentialName(const QString& folder, const QString& prefix, const QString& extension);

} // namespace velmora::media::detail
