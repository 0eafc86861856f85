#pragma once
// SaveFile: what makes a database file the player's Teller save file, and how a new one is marked.
//
//   Database db(file, SaveFile::Check, [](Database& d) { SaveFile::SetUp(d, "prefs", "CREATE ...");
//   });
//
// A Teller file carries PRAGMA application_id = applicationId and its schema version in
// PRAGMA user_version. Check refuses, before anything is written:
//   - a database marked by another program (another application_id);
//   - a Teller file of a newer schema than this build knows;
//   - an unmarked, non-empty database that holds anything but Teller's own tables (prefs,
//     analytics_events): another program's file. Unmarked files with only those tables were
//     written before the mark existed and are adopted.
// Mark sets both values on a file that lacks them; run it in the set-up transaction (SetUp does),
// so that a new file is never left half marked.

#include <cstdint>
#include <string_view>

#include "platform/store/Database.h"

namespace teller::SaveFile {

// "TLR1" read as a big-endian 32-bit integer.
inline constexpr std::int32_t applicationId = 0x544C5231;
inline constexpr std::int32_t schemaVersion = 1;

void Check(Database& database);
void Mark(Database& database);
// Marks the file and creates `table` with `createSql` in one transaction, unless both are done
// already: then it writes nothing and needs no write lock, so a file that another program
// holds for a moment still opens.
void SetUp(Database& database, std::string_view table, std::string_view createSql);

}  // namespace teller::SaveFile
