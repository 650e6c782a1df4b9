// The trend charts of the shift report: one inline SVG per value.
#pragma once
#include <string>

#include "report/report_inputs.h"

// The value a chart draws.
enum class ReportValue { P1, P2, Temperature, Flow };
constexpr int kReportValueCount = 4;

// The unit of a value: "кгс/см2", "°C", "тыс. нм3/ч".
const char* ReportUnitOf(ReportValue value);
// The value of a row; NaN and infinities are no value.
bool ReportValueOf(const RecordRow& row, ReportValue value, double* out);

// Appends the SVG of `value` over the span: the curve, broken where the
// records have a gap, the axes with their labels and the marks.
void AppendTrendSvg(std::string& out, const ReportInputs& inputs, ReportValue value);
// The legend of the marks, as HTML.
void AppendMarkLegend(std::string& out);
