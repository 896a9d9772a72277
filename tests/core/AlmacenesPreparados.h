#pragma once

// The new stores most tests start from, made once for each build of a test program and copied
// for every test: the shared store as createSharedStore leaves it and the local store as
// createLocalStore leaves it. Tests of the stores' creation itself make theirs for real.
#include "core/DataFolder.h"
#include "support/StoreCache.h"

#include <QDir>
#include <stdexcept>

namespace velmora::test {

inline constexpr PreparedStore kAlmacenCompartidoNuevo{"compartida", createSharedStore};
inline constexpr PreparedStore kAlmacenLocalNuevo{"local", createLocalStore};

namespace detail {
inline QDir carpetaCreada(const QString& carpeta)
{
    if (!QDir().mkpath(carpeta))
        throw std::runtime_error("cannot create " + carpeta.toStdString());
    return QDir(carpeta);
}
} // namespace detail

// A new SQLite data folder, as createDataFolder leaves it.
inline void copiarCarpetaDatosNueva(const QString& carpeta)
{
    copyPreparedSqliteStore(kAlmacenCompartidoNuevo,
                            detail::carpetaCreada(carpeta).filePath(QStringLiteral("velmora.sqlite3")));
}

// A new local "Datos" folder, as createLocalDataFolder leaves it.
inline void copiarCarpetaLocalNueva(const QString& carpeta)
{
    copyPreparedSqliteStore(kAlmacenLocalNuevo,
                            detail::carpetaCreada(carpeta).filePath(QString::fromLatin1(kLocalStoreFile)));
}

} // namespace velmora::test
