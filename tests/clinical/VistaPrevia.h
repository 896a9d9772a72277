#pragma once

// A print to the screen as the tests take it: the preview saves the document as a PDF, whose
// text pdfPages reads back.

#include "platform/report/PreviewWindow.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"

#include <QDialog>
#include <QToolButton>
#include <functional>

namespace velmora::test {

// Scripts the next preview to save its document as `pdf` and close.
inline void guardarVista(ScriptedDialogs& guion, const QString& pdf)
{
    guion.onDialog(QStringLiteral("ReportPreview"), [](QDialog& vista) {
        dynamic_cast<report::PreviewWindow&>(vista).saveButton()->click();
        return int(QDialog::Accepted);
    });
    guion.onFile(pdf);
}

// Runs `imprimir`, which prints to the screen, with the preview saving `pdf`; the text of the
// document's one page, its white space folded.
inline QString textoImpreso(const QString& pdf, const std::function<void()>& imprimir)
{
    ScriptedDialogs guion;
    guardarVista(guion, pdf);
    imprimir();
    EXPECT_TRUE(guion.allUsed()) << "the preview was shown";
    const QStringList paginas = pdfPages(pdf);
    EXPECT_EQ(paginas.size(), 1);
    return paginas.isEmpty() ? QString() : paginas.first().simplified();
}

} // namespace velmora::test
