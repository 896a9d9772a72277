#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora {

// The texts of the numbered messages and questions. Every number the program shows is looked up
// here; the texts are shown character for character, leading and trailing spaces included.

// An information message as the information dialog shows it: a title and its detail lines.
struct InformationMessage
{
    QString title;
    QStringList lines;
};

// Information message `number` with `insertedText` placed where the entry takes one (an entry
// without a place for it ignores it); nullopt when the number has no entry.
std::optional<InformationMessage> informationMessage(int number, const QString& insertedText = {});

// The question of TMensajePregunta ("Aceptar"/"Cancelar") numbered `number`; nullopt when none.
std::optional<QString> questionText(int number);

// The question of TMensajePregunta2 ("Continuar"/"Cancelar") numbered `number`; nullopt when none.
std::optional<QString> question2Text(int number);

// The numbers that have an entry, in ascending order.
QList<int> informationMessageNumbers();
QList<int> questionNumbers();
QList<int> question2Numbers();

} // namespace velmora
