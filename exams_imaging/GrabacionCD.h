#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace velmora {

namespace cd {
class DiscWriter;
}

// Writes one file to a CD in the background: the file at the disc's root under its own name, at
// the drive's highest speed, the disc left open for later sessions. Every step is told as a line
// for the CD message box; the end is told by information 2002 (written well) or 2003 (errors).
//
// Once writing has started the object belongs to the application: a window that goes away in the
// meantime does not stop the write, whose end is still reported, and the object frees itself
// when the write has ended.
class GrabacionCD : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kBloque = 2048;
    static constexpr int kIntervalo = 200; // ms between looks at the drive

    // Checks the drive at `unidad` (the address of the platform's drive list) and the space
    // `fichero` needs, and starts writing it. nullptr when the write cannot start: the reason
    // has gone to `linea` and the write ends there. `linea` is called with each line of the CD
    // message box, while the write runs too, as long as `receptor` lives.
    static GrabacionCD* iniciar(const QString& unidad, const QString& fichero, QObject* receptor,
                                const std::function<void(const QString&)>& linea);

    ~GrabacionCD() override;

    // Blocks written so far, and in all.
    qint64 bloquesEscritos() const { return m_escritos; }
    qint64 bloquesTotales() const;

    // The text of the space check that fails: the needed and free sizes in KB.
    static QString textoEspacio(qint64 requeridos, qint64 libres);

Q_SIGNALS:
    void linea(const QString& texto);
    void progreso(qint64 escritos, qint64 totales);
    // After information 2002 or 2003 was shown.
    void terminada(bool bien);

private:
    explicit GrabacionCD(std::unique_ptr<cd::DiscWriter> grabador);
    void mirar();
    void terminar();

    std::unique_ptr<cd::DiscWriter> m_grabador;
    QTimer* m_reloj = nullptr;
    qint64 m_escritos = 0;
    bool m_finalizando = false;
};

} // namespace velmora
