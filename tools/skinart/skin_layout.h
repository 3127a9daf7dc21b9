#pragma once
// A skin description as the art generator needs it: the variables its
// CONSTANTS define (the layout grid and the bitmap sizes) and every element
// with its evaluated position, so the art is drawn where the editor will
// put the controls.
#include "skin/expression.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct LayoutItem {
    std::string element;  // lower case
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    int id = -1;
    int link = -1;
    int entries = 0;
    std::map<std::string, std::string> strings;  // string attributes, names in lower case
};

struct SkinLayout {
    SkinVariableTable variables;
    std::vector<LayoutItem> items;  // every child of GUI except CONSTANTS, in document order

    bool has(const char* name) const;
    // The variable, or 0 when the skin does not define it.
    double value(const char* name) const;
};

// A skin name (element, attribute, bitmap file) in lower case, the form the
// layout keeps and compares.
std::string lowerName(std::string_view name);

// Reads and evaluates the description the way the editor does: CONSTANTS and
// numeric attributes in document order. On failure `error` says why.
bool readSkinLayout(const std::string& path, SkinLayout& layout, std::string& error);
