#pragma once
// The settings database class. Every instance in a process is a handle on one process-wide
// connection, one table definition and one record set: opening a record set through any
// instance closes the one opened before. Members report failures through their results
// (1 success, 0 failure; null values, empty texts) and never throw.

#include <string>

#include "Tessik/field_value.h"

class __attribute__((visibility("default"))) CAdoDatabase {
  public:
    CAdoDatabase();
    // Closes the process-wide connection, whichever instance opened it.
    ~CAdoDatabase();
    CAdoDatabase(const CAdoDatabase&) = delete;
    // Instances hold nothing, so there is nothing to copy.
    CAdoDatabase& operator=(const CAdoDatabase& other);

    // Opens an existing database file shared and read-write. The connect string is accepted
    // for the callers' sake and not used. Returns 1 without reopening while a database is open.
    int Open(const char16_t* path, const char16_t* connect);

    // Opens a table with its first record in edit mode. An empty table gives 0 but leaves the
    // set open, so AddNew can store a first record.
    int OpenSet(const char16_t* table);
    // Opens the records of a table whose field equals the value (texts compare without regard
    // to case), the first in edit mode; 0 and no set open when none matches.
    int OpenSet(const char16_t* table, const char16_t* value, const char16_t* field);

    // The field of the current record (or of the record being edited or added); null on any
    // error or where there is no current record.
    wedm::FieldValue GetCollect(const char16_t* field);
    // The field as text; empty when it is null or cannot be read.
    std::u16string GetCollectString(const char16_t* field);
    // Sets a field of the record being edited or added, converted to the field's type; a
    // value that does not fit the field is refused.
    int PutCollect(const char16_t* field, wedm::FieldValue value);

    int AddNew();
    // Stores the record being edited or added in one transaction. The current record stays
    // where it was and leaves edit mode.
    int Update();
    // Puts the current record into edit mode again, for callers that rewrite several records
    // of a set one after another.
    int Edit();
    // With first nonzero moves to the first record, then deletes the current record.
    int Delete(int first);

    int MoveFirst();
    int MoveLast();
    // 0 when the set is already past its last record; 1 for every move, also onto the end.
    int MoveNext();
    // 0 when the set is already before its first record.
    int MovePrev();
    long GetRecordCount();

    // Starts a table definition of that name; it is stored in the file with its first field.
    int CreateTable(const char16_t* table);
    int DeleteTable(const char16_t* table);
    // Appends a field of a wedm::dao type (size: the longest text of a text field) to the
    // current table definition.
    int CreateField(const char16_t* field, short type, long size);
    int DeleteField(const char16_t* field);

    // Closes the record set and the table definition, each when it is open.
    int CloseSet();
    // Closes everything; 1 also when no database was open.
    int Close();
};
