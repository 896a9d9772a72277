#pragma once

#include "platform/db/Dataset.h"

#include <QString>
#include <QVariantList>

namespace velmora::db {

class Table;

// A cursor's conditions (index, range, filter) and, when asked, its row, as taken from a table at
// one moment. restore puts them back, setting again only what changed, so a cursor left alone is
// not read again; a row gone meanwhile leaves the cursor where the conditions put it.
struct CursorView
{
    enum Row { WithRow, WithoutRow };

    static CursorView of(Table& table, Row row);
    void restore(Table& table) const;

    QString index;
    bool rangeActive = false;
    QVariantList rangeStart;
    QVariantList rangeEnd;
    QString filter;
    bool filtered = false;
    Bookmark row;
};

// A shared cursor's conditions (index, range, filter) and, when asked, its row, as they were when
// the guard was made, put back when it goes, however the routine that changed them ends. Only
// what changed is set again, so a cursor the routine left alone is not read again. An edit the
// routine left open is cancelled first: conditions can only change while browsing.
//
//     CursorState estado(*datos.Consulta, CursorState::KeepRow);
//     datos.Consulta->setIndexName(QStringLiteral("INDICE_FECHA"));
//     datos.Consulta->SetRange({fecha}, {fecha});
//     ... // index, range and row are back when `estado` goes
class CursorState
{
public:
    enum Row { KeepRow, LeaveRow };

    explicit CursorState(Table& table, Row row = LeaveRow);
    ~CursorState();
    CursorState(const CursorState&) = delete;
    CursorState& operator=(const CursorState&) = delete;

    Table& table() const { return m_table; }

private:
    void restore();

    Table& m_table;
    CursorView m_view;
};

// A table a routine needs open: found closed, it is opened for the routine and closed again when
// the guard goes; found open (the window that calls the routine holds it), it is left as it is.
class OpenedForScope
{
public:
    explicit OpenedForScope(Table& table);
    ~OpenedForScope();
    OpenedForScope(const OpenedForScope&) = delete;
    OpenedForScope& operator=(const OpenedForScope&) = delete;

    Table& operator*() const { return m_table; }
    Table* operator->() const { return &m_table; }

private:
    Table& m_table;
    bool m_openedHere;
};

} // namespace velmora::db
