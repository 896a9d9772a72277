#pragma once

#include "platform/ui/EditBinding.h"

#include <QComboBox>
#include <QVariant>

namespace velmora::ui {

// A look-up combo: the field (DataField of DataSource) holds a key of the list dataset
// (LookupField of ListSource); the combo shows that row's LookupDisplay and lists every row of
// the list dataset (within its range and filter) when it drops down. Picking a row starts the
// edit of the row (taking its lock; when that fails the choice is undone) and writes the key
// into the field at once. changed() fires on picks and when the row changes the value.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const;
    void setListSource(db::DataSource* source);
    db::DataSource* listSource() const { return m_listSource; }
    void setLookupField(const QString& fieldName);
    // The list's field(s) shown, "A" or "A;B" (shown separated by blanks).
    void setLookupDisplay(const QString& fieldNames);
    void setReadOnly(bool on) { m_readOnly = on; }

    // The key the field holds (null when empty) and the text shown for it.
    QVariant value() const { return m_value; }
    QString displayText() const;
    // Reads the list dataset's rows again (at the next drop-down or key).
    void invalidateList();
    bool listLoaded() const { return m_listLoaded; }

    void showPopup() override;

Q_SIGNALS:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void load();
    void loadList();
    void picked(int index);
    void showValue();
    QString displayFor(const QVariant& key) const;
    int indexOf(const QVariant& key) const;

    FieldLink m_link;
    QPointer<db::DataSource> m_listSource;
    QString m_lookupField;
    QString m_lookupDisplay;
    QVariant m_value;
    bool m_listLoaded = false;
    bool m_updating = false;
    bool m_readOnly = false;
    QList<QMetaObject::Connection> m_listConnections;
};

} // namespace velmora::ui
