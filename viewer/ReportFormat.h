#pragma once

namespace viewer {

// How console mode writes its reports: labelled text lines, one JSON array of objects, or one
// JSON object per line.
enum class ReportFormat { Text, Json, JsonLines };

} // namespace viewer
