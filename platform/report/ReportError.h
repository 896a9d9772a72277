#pragma once

#include "platform/db/Errors.h"

namespace velmora::report {

// A template that cannot be used: missing, unreadable, malformed or invalid. The message names
// the file and, for a malformed or invalid one, the place inside it (line and column, or the
// path of the offending value such as "bands.detail.components[2].field").
class TemplateError : public db::Exception
{
public:
    TemplateError(QString message, QString fileName, QString location = {})
        : db::Exception(std::move(message)), m_fileName(std::move(fileName)), m_location(std::move(location))
    {
    }
    const QString& fileName() const { return m_fileName; }
    const QString& location() const { return m_location; }
    const char* className() const override { return "ETemplateError"; }

private:
    QString m_fileName;
    QString m_location;
};

// A report that cannot run as set up: a pipeline, field, handler or component the template
// names and the program did not provide, or an output that cannot be written.
class ReportError : public db::Exception
{
public:
    using db::Exception::Exception;
    const char* className() const override { return "EReportError"; }
};

} // namespace velmora::report
