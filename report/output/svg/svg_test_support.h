/*
 * Inspects chart markup as plain text, with no XML library. One check walks the string tag by tag
 * with a stack of open elements. The other turns each text element into an estimated box, using
 * the charts' own width estimate, and compares the boxes in pairs. Both report the first problem
 * as a message, so a test can print what went wrong.
 */
#pragma once
// Checks of the SVG charts for the tests: well-formed XML, and no text
// running into another or off the canvas.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "report/output/svg/chart_parts.h"

namespace zembench::report {

// A minimal well-formedness check: every element is closed in order,
// attribute values are quoted, text holds no bare '<' or '&'.
inline bool well_formed_xml(const std::string& text, std::string& why, int& elements) {
  std::vector<std::string> open;
  std::size_t i = 0;
  elements = 0;
  // The XML declaration is skipped, as it has no closing tag and would stay on the stack.
  if (text.rfind("<?xml", 0) == 0) i = text.find("?>") + 2;
  while (i < text.size()) {
    if (text[i] == '&') {
      const std::size_t semi = text.find(';', i);
      // Without a semicolon the entity is the lone '&', which fails the comparison below, so semi
      // is valid once past it. Only the four named entities listed pass.
      const std::string entity = text.substr(i, semi == std::string::npos ? 1 : semi - i + 1);
      if (entity != "&amp;" && entity != "&lt;" && entity != "&gt;" && entity != "&quot;") {
        why = "bad entity " + entity;
        return false;
      }
      i = semi + 1;
      continue;
    }
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const std::size_t end = text.find('>', i);
    if (end == std::string::npos) {
      why = "unclosed tag";
      return false;
    }
    std::string tag = text.substr(i + 1, end - i - 1);
    i = end + 1;
    // An attribute missing its end quote leaves an odd count: svg width="1 has one.
    if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) {
      why = "unbalanced quotes in <" + tag + ">";
      return false;
    }
    // A bare '<' in text shows up here: in "a < b</text>" the tag read runs from that '<' to the
    // next '>' and so holds a second '<'.
    if (tag.find('<') != std::string::npos) {
      why = "'<' inside <" + tag + ">";
      return false;
    }
    if (tag.front() == '/') {
      if (open.empty() || open.back() != tag.substr(1)) {
        why = "</" + tag.substr(1) + "> closes " + (open.empty() ? "nothing" : open.back());
        return false;
      }
      open.pop_back();
      continue;
    }
    // Opening and self-closing tags count, closing ones do not. On failure the count covers only
    // the part read so far.
    ++elements;
    const bool self_closing = tag.back() == '/';
    const std::string name = tag.substr(0, tag.find_first_of(" /"));
    if (!self_closing) open.push_back(name);
  }
  if (!open.empty()) {
    why = "<" + open.back() + "> never closed";
    return false;
  }
  return true;
}

// The box a <text> element takes, estimated as the chart estimates it.
struct TextBox {
  std::string text;
  double left, right, top, bottom;
};

inline std::string attribute(const std::string& tag, const std::string& name,
                             const std::string& fallback) {
  // The leading space keeps a short name such as x from matching the end of a longer one.
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return fallback;
  const std::size_t from = at + name.size() + 3;
  return tag.substr(from, tag.find('"', from) - from);
}

inline std::vector<TextBox> text_boxes(const std::string& svg) {
  std::vector<TextBox> out;
  for (std::size_t at = svg.find("<text "); at != std::string::npos;
       at = svg.find("<text ", at + 1)) {
    const std::size_t close = svg.find('>', at);
    const std::string tag = svg.substr(at, close - at);
    std::string text = svg.substr(close + 1, svg.find("</text>", close) - close - 1);
    for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;"}) {
      for (std::size_t e = text.find(entity); e != std::string::npos; e = text.find(entity, e)) {
        // An entity is drawn as one character, so it is reduced to one before the width is
        // estimated.
        text.replace(e, std::string(entity).size(), "&");
      }
    }
    const double x = std::atof(attribute(tag, "x", "0").c_str());
    const double y = std::atof(attribute(tag, "y", "0").c_str());
    // The fallback of 11 is the size the charts set on their root element.
    const double font = std::atof(attribute(tag, "font-size", "11").c_str());
    const double width = text_width(text, font);
    const std::string anchor = attribute(tag, "text-anchor", "start");
    const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
    out.push_back({text, left, left + width, y - 0.8 * font, y + 0.25 * font});
  }
  return out;
}

// The first two texts that overlap, or one that leaves the canvas, as a
// message; empty when there is none.
inline std::string text_collision(const std::string& svg) {
  const double width = std::atof(attribute(svg.substr(svg.find("<svg ")), "width", "0").c_str());
  const std::vector<TextBox> boxes = text_boxes(svg);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const TextBox& a = boxes[i];
    if (a.left < 0 || a.right > width) return "'" + a.text + "' leaves the canvas";
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const TextBox& b = boxes[j];
      // The comparisons are strict, so boxes that merely touch do not collide.
      if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) {
        return "'" + a.text + "' runs into '" + b.text + "'";
      }
    }
  }
  return "";
}

}  // namespace zembench::report
