#include "store/engine/database.h"

namespace engine {

void Recordset::readKeyed(const std::vector<Value>& keys, const std::vector<std::string>& fields,
                          const RowVisit& visit) {
    if (fields.empty()) throw Error(ErrorCode::Generic, "Invalid argument: no field to read");
    std::vector<size_t> columns;
    for (const std::string& name : fields) columns.push_back(fieldIndex(name));
    std::vector<Value> row(columns.size());
    for (const Value& key : keys) {
        if (key.isNull()) continue;
        // The seek finds the first row with the key; those after it with the same key follow.
        for (seek("=", key); !noMatch() && !eof(); moveNext()) {
            for (size_t i = 0; i < columns.size(); ++i) row[i] = fieldAt(columns[i]);
            if (row[0] != key) break;
            if (!visit(row)) return;
        }
    }
}

}  // namespace engine
