#pragma once

#include "platform/db/Database.h"

#include <QDate>
#include <QString>

namespace velmora::demo {

struct DemoOptions
{
    int patients = 100000;
    int doctors = 5;
    int months = 12;
    QDate firstMonth; // first day of the agenda's first month
    QDate today;      // appointments before it are past (attended or missed), after it pending
    quint64 seed = 1;
};

struct DemoSummary
{
    qint64 users = 0;
    qint64 patients = 0;
    qint64 slots = 0;
    qint64 appointments = 0;
    qint64 consultations = 0;
    qint64 chargeLines = 0;
    qint64 cashRows = 0;
    qint64 treatments = 0;
    qint64 explorations = 0;
    qint64 commissions = 0;
    qint64 budgets = 0;
    qint64 storeDocuments = 0;
};

// The first user of every demo folder: a supervisor with every permission.
inline constexpr const char* kFirstUser = "ADMIN";
inline constexpr const char* kFirstUserPassword = "velmora";
// The reception's user (UTF-8) and password. The doctors' passwords are "doctor1", "doctor2", ...
inline constexpr const char* kReceptionUser = "RECEPCIÓN";
inline constexpr const char* kReceptionPassword = "recepcio";

// Fills a new shared store (made by createSharedStore) with synthetic data of a practice: users
// (the first one above, doctors, reception), insurance companies with tariffs, billing concepts,
// professions, diagnoses, patients with Spanish names, the doctors' agenda slots and appointments
// over the chosen months, the consultations, charge lines and cash-book entries of the attended
// appointments before `today`, and the records that follow from them (DemoRecords.h). Everything is
// written in one transaction.
DemoSummary fillDemoData(db::Database& shared, const DemoOptions& options);

} // namespace velmora::demo
