// The sample restaurant that a new database starts with: three cash dates (two closed, the last one open), their
// periods with sales plans, personnel and registrations, stations and print servers, three hall plans with their
// tables, the menu, orders with dish lines, checks with discounts and payments in several currencies.
// The data is the same on every run (a fixed pseudo-random sequence), so reports can be checked against it.
#pragma once

#include "tools/relayhub/sqlite.h"

namespace relayhub {

// Inserts the sample rows into an empty schema; the caller holds the transaction.
void FillSampleData(SqliteDatabase& sql);

}  // namespace relayhub
