/*
 * Edits the practice's own data: the first Empresas row, its logo and the counters for invoices
 * and registry entries. The constructor makes sure a row exists, builds the controls, then reads
 * the counters and shows them. Most fields are bound to the row, but the counters and the suffix
 * sit in plain edits that are compared with the values read at opening. Closing therefore has two
 * steps: FormCloseQuery must first turn the edits into valid values, and FormClose then hands them
 * over for writing.
 */
#include "core/ConConfigurarDatosEmpresa.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/VentanaCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBPicture.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/InformationMode.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// These keys are used for reading the counters, for the map of typed values and for writing, so
// the same string must serve all three. The first three hold whole numbers; the suffix is text and
// skips the numeric check.
const QString kFactura = QStringLiteral("NUMERO_FACTURA");
const QString kConductor = QStringLiteral("NUMERO_REGISTRO_CONDUCTOR");
const QString kArmas = QStringLiteral("NUMERO_REGISTRO_ARMAS");
const QString kSufijo = QStringLiteral("SUFIJO_REGISTRO");

// An edit for a counter: whole numbers, shown plain.
ui::CurrencyEdit* crearContador(QWidget* padre)
{
    // The parent owns the edit, as with other Qt widgets. No data source is given, so the value
    // has to be set and read by hand.
    auto* contador = new ui::CurrencyEdit(padre);
    contador->setDecimalPlaces(0);
    contador->setDisplayFormat(QStringLiteral("0"));
    return contador;
}

} // namespace

// The order matters: the tables are claimed and the row exists before the controls are bound to
// it, and the controls exist before their visibility and values are set.
TConfigurarDatosEmpresa::TConfigurarDatosEmpresa(QWidget* parent)
    : TVentanaFicha(QStringLiteral("ConfigurarDatosEmpresa"), &TDatos::Empresas, parent)
{
    setObjectName(QStringLiteral("TConfigurarDatosEmpresa"));
    setWindowTitle(QStringLiteral(" Configurar los Datos de la Empresa"));
    setModal(true);
    // Errors raised while this window is open go to the same handler the catalogue windows use;
    // the widget argument is ignored.
    installExceptionHandler(
        [](const std::exception& error, QWidget*) { TVentanaCatalogo::ErrorAplicacion(error); });
    // Provincias feeds the province list, Empresas is the row being edited and Contadores holds
    // the numbers. They are claimed before anything below touches them.
    claimTable(*Datos->Provincias);
    claimTable(*Datos->Empresas);
    claimTable(*Datos->Contadores);

    const bool certificados = activo(ModoCertificados);
    // This list decides which counters are read, checked and handed over at closing. Without the
    // certificate mode it holds only the invoice number, so the hidden registry edits, which stay
    // unfilled, never reach the stored values.
    m_camposContadores =
        certificados ? QStringList{kFactura, kConductor, kArmas, kSufijo} : QStringList{kFactura};

    db::Table& empresas = *Datos->Empresas;
    // The practice's row exists from the data folder's creation; a store that lost it gets an
    // empty one to edit.
    if (empresas.IsEmpty()) {
        empresas.Append();
        // Both flags are given an explicit false, so the new row starts with definite values
        // behind its two check boxes.
        Datos->EmpresasCHECK_LOGO->setAsBoolean(false);
        Datos->EmpresasCHECK_EMPRESA->setAsBoolean(false);
        empresas.Post();
    }
    // The bound controls show the current row, so the cursor is put on the first one before they
    // are created.
    empresas.First();

    construir();

    // The registry controls are created in either mode and only hidden here, so their pointers are
    // valid whatever the mode.
    EtiquetaRegistro->setVisible(certificados);
    CampoRegistro->setVisible(certificados);
    GrupoRegistro->setVisible(certificados);

    // These values are the baseline for the comparison at closing, not just the source of what is
    // shown.
    m_contadoresLeidos = leerContadores(*Datos, m_camposContadores);
    const auto mostrar = [this](ui::CurrencyEdit* edit, const QString& campo) {
        // A counter that is null or absent is shown as 0. The conversion to double loses nothing
        // for counters up to 2,147,483,647, since a double holds whole numbers exactly far beyond
        // that.
        edit->setValue(double(m_contadoresLeidos.value(campo).toLongLong()));
    };
    mostrar(CampoFactura, kFactura);
    if (certificados) {
        mostrar(CampoConductor, kConductor);
        mostrar(CampoArmas, kArmas);
        CampoSufijo->setText(m_contadoresLeidos.value(kSufijo).toString());
    }
    // The check box fires its signal only on a change, so the starting visibility of the logo has
    // to be set once by hand.
    mostrarLogotipo();
}

TConfigurarDatosEmpresa::~TConfigurarDatosEmpresa() = default;

QString TConfigurarDatosEmpresa::textoContadorNoValido()
{
    // The upper bound is the largest signed 32-bit number. Keep this text in step with the range
    // that contadorTecleado accepts.
    return QStringLiteral("Introduzca un número entre 0 y 2,147,483,647.");
}

QString TConfigurarDatosEmpresa::textoLogotipoNoValido(const QString& ruta)
{
    // The promise that the current logo is kept holds because the caller leaves before posting
    // when the load fails.
    return QStringLiteral("El fichero \"%1\" no es una imagen que se pueda leer. Se conserva el logotipo "
                          "actual.")
        .arg(ruta);
}

// Creates the controls from tables of entries. Each entry stores the new widget in the member
// given by its control pointer, so no such member may be used before this has run.
void TConfigurarDatosEmpresa::construir()
{
    db::DataSource* fuente = Datos->EmpresasSource;
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    auto* datos = new QGroupBox(this);
    datos->setObjectName(QStringLiteral("GroupBox1"));
    raiz->addWidget(datos);
    const QString email = QStringLiteral("Introduzca el E_Mail de la Clinica. Maximo 50 caracteres.");
    const ficha::Vecinos vecinosEMail{"BotonSalir", "CampoTelefono2", "CampoTelefono1", "BotonSalir"};
    // A cell is row, column and optional column span: {0, 2, 2} is the first row, columns 2 and 3.
    // The neighbours are given as object names in strings, so renaming a control means changing
    // every entry that mentions it; the compiler will not notice a missed one.
    QGridLayout* rejilla =
        crearCampos(datos, fuente, Disposicion::RotuloEncima,
                    {{.control = &CampoNombre,
                      .nombre = "CampoNombre",
                      .rotulo = {"Nombre"},
                      .dato = "NOMBRE",
                      .celda = {0, 0, 2},
                      .descripcion = "Introduzca el Nombre de la Clinica. Maximo 50 caracteres.",
                      .vecinos = {"CampoDescripcion", "CheckLogo", {}, "CampoDescripcion"}},
                     {.control = &CampoDescripcion,
                      .nombre = "CampoDescripcion",
                      .rotulo = {"Descripción"},
                      .dato = "DESCRIPCION",
                      .celda = {0, 2, 2},
                      .descripcion = "Introduzca una breve Descripcion. Maximo 75 caracteres.",
                      .vecinos = {"CampoCIF", "CampoNombre", "CampoNombre", "CampoCIF"}},
                     {.control = &CampoCIF,
                      .nombre = "CampoCIF",
                      .rotulo = {"C.I.F."},
                      .dato = "CIF",
                      .celda = {1, 0},
                      .descripcion = "Introduzca el C.I.F de la Clinica. Maximo 15 caracteres."},
                     {.control = &CampoCPostal,
                      .nombre = "CampoCPostal",
                      .rotulo = {"Código Postal"},
                      .dato = "CODIGO_POSTAL",
                      .celda = {1, 1},
                      .descripcion = "Introduzca el Código Postal de la Clinica. Maximo 5 caracteres.",
                      .vecinos = {"CampoDireccion", "CampoCIF", "CampoDescripcion", "CampoDireccion"}},
                     {.control = &CampoDireccion,
                      .nombre = "CampoDireccion",
                      .rotulo = {"Dirección"},
                      .dato = "DIRECCION",
                      .celda = {1, 2, 2},
                      .descripcion = "Introduzca la Dirección de la Clinica. Maximo 50 caracteres.",
                      .vecinos = {"CampoPoblacion", "CampoCPostal", "CampoCIF", "CampoPoblacion"}},
                     {.control = &CampoPoblacion,
                      .nombre = "CampoPoblacion",
                      .rotulo = {"Población"},
                      .dato = "POBLACION",
                      .celda = {2, 0, 2},
                      .descripcion = "Introduzca la Población de la Clinica. Maximo 50 caracteres.",
                      .vecinos = {"CampoProvincia", "CampoDireccion", "CampoDireccion", "CampoProvincia"}},
                     {.control = &CampoProvincia,
                      .nombre = "CampoProvincia",
                      .rotulo = {"Provincia", "EtiquetaProvincia", &EtiquetaProvincia},
                      .dato = "PROVINCIA",
                      .celda = {2, 2},
                      .descripcion = "Introduzca la Provincia de la Clinica. Maximo 15 caracteres.",
                      .vecinos = {"CampoFax", "CampoPoblacion", "CampoPoblacion", "CampoTelefono1"},
                      .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}},
                     {.control = &CampoFax,
                      .nombre = "CampoFax",
                      .rotulo = {"Fax"},
                      .dato = "FAX",
                      .celda = {2, 3},
                      .descripcion = "Introduzca el Fax de la Clinica. Maximo 15 caracteres.",
                      .vecinos = {"CampoTelefono1", "CampoProvincia", "CampoPoblacion", "CampoTelefono2"}},
                     {.control = &CampoTelefono1,
                      .nombre = "CampoTelefono1",
                      .rotulo = {"Teléfono"},
                      .dato = "TELEFONO1",
                      .celda = {3, 0},
                      .descripcion = "Introduzca el Teléfono de la Clinica. Maximo 15 caracteres.",
                      .vecinos = {"CampoTelefono2", "CampoFax", "CampoProvincia", "CampoEMail"}},
                     {.control = &CampoTelefono2,
                      .nombre = "CampoTelefono2",
                      .rotulo = {"2º Teléfono"},
                      .dato = "TELEFONO2",
                      .celda = {3, 1},
                      .descripcion = "Introduzca el 2º Teléfono de la Clinica. Maximo 15 caracteres.",
                      .vecinos = {"CampoEMail", "CampoTelefono1", "CampoFax", "CampoEMail"}},
                     {.control = &CampoEMail,
                      .nombre = "CampoEMail",
                      .rotulo = {"E-Mail"},
                      .dato = "E_MAIL",
                      .celda = {3, 2, 2},
                      .descripcion = email,
                      .vecinos = vecinosEMail},
                     {.control = &CampoSMTP,
                      .nombre = "CampoSMTP",
                      .rotulo = {"Servidor SMTP"},
                      .dato = "SMTP",
                      .celda = {4, 0, 2},
                      .descripcion = email,
                      .vecinos = vecinosEMail},
                     {.control = &CampoRegistro,
                      .nombre = "CampoRegistro",
                      .rotulo = {"Nº Registro", "EtiquetaRegistro", &EtiquetaRegistro},
                      .dato = "NUMERO_REGISTRO",
                      .celda = {4, 2},
                      .descripcion = "Introduzca el número de registro del Centro. Maximo 15 caracteres."},
                     {.control = &CheckLogo,
                      .nombre = "CheckLogo",
                      .rotulo = {"Logotipo"},
                      .dato = "CHECK_LOGO",
                      .celda = {5, 0}},
                     {.control = &CheckEmpresa,
                      .nombre = "CheckEmpresa",
                      .rotulo = {"&No Mostrar Datos de Empresa"},
                      .dato = "CHECK_EMPRESA",
                      .celda = {5, 1, 3}}});
    // The cells use columns 0 to 3. Equal stretch keeps a field that spans two columns at about
    // half the width.
    for (int columna = 0; columna < 4; ++columna)
        rejilla->setColumnStretch(columna, 1);
    // The logo and its button appear or vanish as soon as the box changes, without waiting for the
    // row to be posted.
    connect(CheckLogo, &ui::DBCheckBox::changed, this, ui::guarded([this] { mostrarLogotipo(); }));
    connect(CheckEmpresa, &ui::DBCheckBox::changed, this, ui::guarded([this] { mostrarLogotipo(); }));

    auto* abajo = new QHBoxLayout;
    abajo->setSpacing(8);
    raiz->addLayout(abajo);

    auto* grupoLogo = new QGroupBox(this);
    grupoLogo->setObjectName(QStringLiteral("GrupoLogotipo"));
    abajo->addWidget(grupoLogo, 1);
    // The space of the logo is kept while it is hidden, so the window keeps its size.
    grupoLogo->setMinimumHeight(120);
    QGridLayout* logo =
        crearCampos(grupoLogo, fuente, Disposicion::RotuloEncima,
                    {{.control = {&Logotipo,
                                  [fuente](QWidget* padre) {
                                      // Inside this lambda the name means the picture, hiding the
                                      // grid of the same name that is being initialised around it.
                                      // The data source pointer is captured by value.
                                      auto* logo =
                                          new ui::DBPicture(fuente, QStringLiteral("LOGOTIPO"), padre);
                                      // The logo is kept as the bitmap the practice gave.
                                      logo->setStorage(ui::DBPicture::Storage::Bmp);
                                      // The image is scaled to a fixed 150 by 90 area, so a large
                                      // bitmap cannot push the layout apart.
                                      logo->setStretch(true);
                                      logo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
                                      logo->setFixedSize(150, 90);
                                      // The picture takes focus by mouse only, which keeps it out
                                      // of the Tab order.
                                      logo->setFocusPolicy(Qt::ClickFocus);
                                      return logo;
                                  }},
                      .nombre = "Logotipo",
                      .descripcion = "Logotipo de la clínica."}});
    BotonCargarLogotipo = new QPushButton(QStringLiteral("Cargar Logotipo"), grupoLogo);
    BotonCargarLogotipo->setObjectName(QStringLiteral("BotonCargarLogotipo"));
    ui::InformationMode::setDescription(
        BotonCargarLogotipo, QStringLiteral("Botón utilizado para cargar el logotipo de la clínica "
                                            "en el programa."));
    logo->addWidget(BotonCargarLogotipo, 1, 1, Qt::AlignBottom);
    alPulsar(BotonCargarLogotipo, [this] {
        // When information mode takes the click, the file dialog must not open as well.
        if (ui::InformationMode::intercept(BotonCargarLogotipo))
            return;
        BotonCargarLogotipoClick();
    });

    GrupoContadores = new QGroupBox(QStringLiteral("Contadores"), this);
    GrupoContadores->setObjectName(QStringLiteral("GrupoContadores"));
    // Top alignment keeps the group at its own height instead of stretching it to match the logo's
    // group.
    abajo->addWidget(GrupoContadores, 0, Qt::AlignTop);
    // The null data source leaves these edits unbound: typing in them changes no table, and their
    // values are collected only at closing.
    crearCampos(GrupoContadores, nullptr, Disposicion::RotuloEncima,
                {{.control = {&CampoFactura, crearContador},
                  .nombre = "CampoFactura",
                  .rotulo = {"Nº Factura"},
                  .descripcion = "Contador del Número de Factura."}});

    GrupoRegistro = new QGroupBox(QStringLiteral("Números de Registro"), this);
    GrupoRegistro->setObjectName(QStringLiteral("GrupoRegistro"));
    abajo->addWidget(GrupoRegistro, 1, Qt::AlignTop);
    crearCampos(GrupoRegistro, nullptr, Disposicion::RotuloEncima,
                {{.control = {&CampoConductor, crearContador},
                  .nombre = "CampoConductor",
                  .rotulo = {"Conductor"},
                  .celda = {0, 0},
                  .descripcion = "Contador del Número de Registro de Conductores."},
                 {.control = {&CampoArmas, crearContador},
                  .nombre = "CampoArmas",
                  .rotulo = {"Armas"},
                  .celda = {0, 1},
                  .descripcion = "Contador del Número de Registro de Armas."},
                 {.control = {&CampoSufijo,
                              [](QWidget* padre) {
                                  // The limit of six characters applies to text set from code as
                                  // well as to typing.
                                  auto* sufijo = new QLineEdit(padre);
                                  sufijo->setMaxLength(6);
                                  return sufijo;
                              }},
                  .nombre = "CampoSufijo",
                  .rotulo = {"Sufijo"},
                  .celda = {0, 2},
                  .descripcion = "Sufijo que se añade al número de registro de armas y conductor"}});

    raiz->addLayout(crearOrdenes({navegacion(
        Paso::Salir,
        "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

// Shows or hides the logo with its load button according to CheckLogo. Only the widgets change;
// the stored image stays in the row, so ticking the box again brings it back.
void TConfigurarDatosEmpresa::mostrarLogotipo()
{
    const bool conLogo = CheckLogo->isChecked();
    Logotipo->setVisible(conLogo);
    Logotipo->setEnabled(conLogo);
    BotonCargarLogotipo->setVisible(conLogo);
    BotonCargarLogotipo->setEnabled(conLogo);
}

// Loads a bitmap into the logo field and posts the row at once, so the new logo does not wait for
// the window to close.
void TConfigurarDatosEmpresa::BotonCargarLogotipoClick()
{
    // The bracketed pattern accepts the extension in any mix of case, such as .bmp or .BMP, also
    // where file names are case-sensitive.
    const QString ruta = ui::DialogRunner::openFileName(this, QStringLiteral("Cargar Logotipo"),
                                                        QStringLiteral("Logotipo.bmp"),
                                                        QStringLiteral("bmp (*.[Bb][Mm][Pp])"));
    // An empty path means the dialog was cancelled, and the row is left as it was.
    if (ruta.isEmpty())
        return;
    db::Table& empresas = *Datos->Empresas;
    try {
        // The file is read and decoded before the row is put in edit and the field touched.
        Logotipo->loadFromFile(ruta);
    } catch (const db::EFOpenError&) {
        // Only a file that cannot be opened or read as an image is handled here; any other
        // exception leaves the method.
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), textoLogotipoNoValido(ruta));
        return;
    }
    empresas.Post();
}

// Collects the values in the edits, or returns nothing after telling the user about the first
// invalid number. It writes to no table, so it can run again on each attempt to close.
std::optional<ValoresContadores> TConfigurarDatosEmpresa::contadoresTecleados()
{
    ValoresContadores tecleados;
    const auto numero = [&](ui::CurrencyEdit* edit, const QString& campo) {
        const std::optional<qint64> valor = contadorTecleado(*edit);
        if (!valor) {
            // The rejected text gets the focus and is selected, so the user can type over it
            // straight away.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        // The value read is put back when the number is unchanged. With 120 read, leaving 120
        // returns the original variant, while typing 121 stores a new one.
        const QVariant leido = m_contadoresLeidos.value(campo);
        // An empty counter is shown as 0: left as it was, it stays empty.
        tecleados.insert(campo, *valor == leido.toLongLong() ? leido : QVariant(*valor));
        return true;
    };
    bool validos = numero(CampoFactura, kFactura);
    // The constructor adds the driver and weapons counters together, so testing for one covers
    // both. The checks stop at the first failure, which leaves the focus on the first bad field
    // and gives a single message.
    if (validos && m_camposContadores.contains(kConductor))
        validos = numero(CampoConductor, kConductor) && numero(CampoArmas, kArmas);
    if (!validos) {
        ui::DialogRunner::message(QMessageBox::Information, this, windowTitle(), textoContadorNoValido());
        return std::nullopt;
    }
    // Spaces at either end are dropped, so "AB " is kept as "AB".
    if (m_camposContadores.contains(kSufijo))
        tecleados.insert(kSufijo, CampoSufijo->text().trimmed());
    return tecleados;
}

// The parsed values are kept in a member because FormClose uses them without reading the edits
// again.
bool TConfigurarDatosEmpresa::FormCloseQuery()
{
    // A counter that is not a valid number keeps the window open, with nothing written.
    m_contadoresTecleados = contadoresTecleados();
    return m_contadoresTecleados.has_value();
}

// Relies on FormCloseQuery having succeeded: the optional is dereferenced without a check, so
// calling this on its own with no values would be undefined behaviour.
void TConfigurarDatosEmpresa::FormClose()
{
    // The base class closes first. If it throws, the counters are not written and the baseline
    // stays as it was.
    TVentanaFicha::FormClose();
    // Both sets go in, the values read at opening and those typed, so the two can be compared
    // field by field.
    escribirContadoresCambiados(*Datos, m_contadoresLeidos, *m_contadoresTecleados);
    // Written: what is stored now is what the window shows.
    m_contadoresLeidos = *m_contadoresTecleados;
}

} // namespace velmora
