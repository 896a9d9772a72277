#pragma once

#include "core/ImpresionCertificados.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QWidget;

namespace velmora {

class TDatos;

namespace report {
class Component;
class Report;
} // namespace report

// The certificate centre's printed documents: the two questionnaire sheets of each permit kind
// (A4) and the permit reports with their reverse sheets (A5), ppReport1 to ppReport11. One
// instance lives from start-up to the end of the run (ImpresionCC).
//
// Each document reads the current rows of the tables its caller put in place: Pacientes on the
// consultation's patient, Consulta on the consultation, the questionnaire rows (Test1 to Test6)
// and the permit records (Permisos, Permisos2) of the consultation, Empresas, Provincias, and
// Doctores unfiltered. The templates bind their pipelines by table name. Texts that depend on the
// data are worked out again at every print, from the rows as they are then: verdict words, the
// signing director (else subdirector), registration numbers, dates in words, the place and date
// line, the centre's address block. A permit record or questionnaire row of another
// consultation is never printed as this one's: its texts print empty (a questionnaire sheet of
// a consultation without a permit record prints "Nº de Orden" empty). The daily consultation
// reaches it as ImpresionCertificados::modulo().
class TImpresionCC : public QObject, public ImpresionCertificados
{
    Q_OBJECT

public:
    // The entries of the daily consultation's certificate print menu.
    using Entrada = EntradaCertificados;

    static constexpr int kDocumentos = 11;

    explicit TImpresionCC(TDatos& datos, QObject* parent = nullptr);
    ~TImpresionCC() override;

    // ppReport1 ... ppReport11 (`numero` 1 to 11): its device and output file are the caller's
    // to set; by default the preview.
    report::Report& informe(int numero) const;
    // The template file of document `numero`, in the "Datos" folder beside the program.
    static QString plantilla(int numero);
    // The documents an entry prints, in order.
    static std::vector<int> documentos(Entrada entrada);
    // The entry's caption in the menu and the printed documents' name.
    static QString titulo(Entrada entrada);

    // Prints the entry's documents in order, each on its report's device. Every template is read
    // before anything prints, so a missing or damaged one stops the whole entry with its error.
    void imprimir(Entrada entrada, QWidget* parent = nullptr) override;

    // The texts the templates name in braces ("{FIRMANTE}"), worked out from the current rows.
    QHash<QString, QString> textos() const;

private:
    void componer(int numero);

    TDatos& m_datos;
    std::array<std::unique_ptr<report::Report>, kDocumentos> m_informes;
    // The captions the loaded templates give their composed texts, with the names in braces.
    std::array<std::vector<std::pair<report::Component*, QString>>, kDocumentos> m_modelos;
};

// The module of the run, once the start-up made it.
extern TImpresionCC* ImpresionCC;

// Asks the start-up to make the module after the query module, before the login.
void registrarImpresionCC();

} // namespace velmora
