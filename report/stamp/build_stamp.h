#pragma once
// The identity of this build, written by the build itself
// (report/stamp/build_stamp.cmake): the commit of the sources, as "abc1234",
// "abc1234+dirty" for a modified tree or "unknown" outside a git
// checkout, and when it was built, in UTC as ISO 8601.
namespace zembench::report {

const char* build_commit();
const char* build_time();

}  // namespace zembench::report
