// The level runner's table as its tests read it: the CSV it prints (three
// fields a row, "step,what,detail", quoted fields with doubled quotes and
// line breaks inside) and the rows of a level's run, looked up by kind.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace vt_test {

// The CSV's rows, each a list of its fields.
inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

struct LevelRunRow {
    int step = -1;
    std::string what, detail;
};

// The rows of a level's run.
struct LevelRunRows {
    std::vector<LevelRunRow> rows;

    // The details of the rows of one kind, in order.
    std::vector<std::string> Details(const std::string& what) const {
        std::vector<std::string> out;
        for (const LevelRunRow& r : rows)
            if (r.what == what) out.push_back(r.detail);
        return out;
    }
    // The first row of that kind whose detail matches the pattern.
    const LevelRunRow* Find(const std::string& what, const std::string& pattern = ".*") const {
        const std::regex re(pattern);
        for (const LevelRunRow& r : rows)
            if (r.what == what && std::regex_match(r.detail, re)) return &r;
        return nullptr;
    }
};

}  // namespace vt_test
