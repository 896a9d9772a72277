#pragma once

#include "platform/ui/EditBinding.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace velmora::ui {

// A check box of one field: ticked when the field holds ValueChecked (a boolean field: true).
// A click starts the edit of the row (taking its lock; when that fails the box stays as it was)
// and writes the new value into the field at once. changed() fires on clicks and when the row
// changes the box.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(const QString& caption, db::DataSource* source, const QString& fieldName,
               QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const;
    // The texts a text field holds for ticked and unticked ("SI" and "" for the yes marks).
    void setValues(const QString& checked, const QString& unchecked);
    QString valueChecked() const { return m_checked; }
    QString valueUnchecked() const { return m_unchecked; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    void changed();

protected:
    void nextCheckState() override;

private:
    void load();
    bool fieldChecked(const db::Field& field) const;

    FieldLink m_link;
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
    bool m_readOnly = false;
    bool m_loading = false;
};

// A group of radio buttons choosing the value of one field: item i stands for Values[i] (its
// caption when no values are given). A click starts the edit of the row and writes the value
// through the field's set-text rule; changed() fires on clicks and when the row changes the
// choice.
class DBRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    DBRadioGroup(const QString& caption, db::DataSource* source, const QString& fieldName,
                 QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const;

    void setItems(const QStringList& captions, const QStringList& values = {});
    QStringList items() const { return m_captions; }
    QStringList values() const { return m_values; }
    void setColumns(int columns);
    int itemIndex() const;
    QRadioButton* button(int index) const;
    void setReadOnly(bool on) { m_readOnly = on; }

Q_SIGNALS:
    void changed();

private:
    void load();
    void clicked(int index);
    QString valueOf(int index) const;
    void check(int index);
    void layOut();

    FieldLink m_link;
    QButtonGroup* m_group;
    QGridLayout* m_layout;
    QStringList m_captions;
    QStringList m_values;
    int m_columns = 1;
    int m_index = -1;
    bool m_readOnly = false;
};

} // namespace velmora::ui
