// The run library's sources land beside this file; it keeps the library non-empty until then.
namespace cpe::run_detail {
int library_anchor() { return 0; }
}  // namespace cpe::run_detail
