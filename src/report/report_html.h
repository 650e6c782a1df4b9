// The shift report as one self-contained HTML file in UTF-8: the site, the
// span, the values' minimum, mean and maximum, the trends of P1, P2, Tг and
// Qи as inline SVG with the marks of link drops, mains losses and failures,
// the alarms with their times and acknowledgements, the operator's commands
// with their confirmations, the sessions and the records it draws on.
// Nothing in it refers to another file or to the network; it prints on A4.
// It is also well-formed XML, so that any parser reads it.
#pragma once
#include <string>

#include "report/report_inputs.h"

// `writtenAt` is the time the report is made.
std::string BuildShiftReportHtml(const ReportInputs& inputs, WallTime writtenAt);

// Text for HTML and XML alike: & < > " escaped.
void AppendEscaped(std::string& out, const std::string& utf8);
