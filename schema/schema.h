// The four databases' DDL and the demo data, and the routines that create databases from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/firebird.h"

namespace orv::schema {

enum class DatabaseKind { Main, Log, Photo, Report };

// Statements of a script: ";" ends a statement; "SET TERM x ;" changes the terminator for PSQL bodies;
// "--" and "/* */" comments are dropped.
std::vector<std::string> SplitScript(std::string_view script);

// Runs every statement of `script`, DDL committed statement by statement.
void ApplyScript(db::Attachment& att, std::string_view script);

// The scripts of one database, in file-name order ({file name, text}).
std::vector<std::pair<std::string_view, std::string_view>> Scripts(DatabaseKind kind);
std::vector<std::pair<std::string_view, std::string_view>> DemoScripts();
// The billing demo applied after the base demo: insurers, price tables, professionals, patients and
// their attendances.
std::vector<std::pair<std::string_view, std::string_view>> BillingDemoScripts();

// Creates a new database of `kind` at the location and applies its scripts (and, for the main
// database, the demo data when asked, with the billing demo when `with_billing_demo`). Without
// `forced_writes` (a scratch database), no page write waits for the disk, the scripts' included.
void CreateDatabase(const db::ConnectOptions& options, DatabaseKind kind, bool with_demo_data,
                    bool with_billing_demo = false, bool forced_writes = true);

}  // namespace orv::schema
