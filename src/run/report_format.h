// The form of every JSON report the tools write (a run's, a batch's, a sheet check's), at the head
// of each as "report_format": a reader that knows another form can tell before it reads on.
#pragma once

namespace cpe {

inline constexpr int kReportFormat = 3;

}  // namespace cpe
