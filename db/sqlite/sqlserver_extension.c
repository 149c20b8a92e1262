/* Entry point of the loadable extension: .load ./libsqlserver_functions */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

int promoteRegisterSqlServerFunctions(sqlite3* db, char** errorMessage);

#ifdef _WIN32
__declspec(dllexport)
#endif
    int sqlite3_sqlserverfunctions_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  return promoteRegisterSqlServerFunctions(db, errorMessage);
}
