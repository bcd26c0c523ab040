/*
 * Takes the CSV text of a report and of a comparison apart again and checks its fields against the
 * data it was written from. Numbers are parsed with std::stod and compared for exact equality, so
 * the writers must print enough digits for a double to come back unchanged. Columns are addressed
 * by position, so a change to the column order has to be made here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "report/output/comparison_test_support.h"
#include "report/output/csv/csv.h"
#include "report/output/writer_test_support.h"
#include "report/stats/series_test_support.h"

namespace zembench::report {
namespace {

TEST(Exports, CsvReadsBack) {
  const Report r = sample_report();
  const std::vector<std::string> lines = lines_of(to_csv(r));
  // A header line and one line for each of the three series in the sample.
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> header = split(lines[0], ',');
  const std::vector<std::string> want{"command", "kernel", "edition", "runs", "mean",
                                      "stddev",  "median", "min",     "max",  "q1",
                                      "q3",      "mad",    "outliers"};
  EXPECT_EQ(header, want);
  for (std::size_t i = 0; i < r.series.size(); ++i) {
    std::vector<std::string> f = split(lines[i + 1], ',');
    // Pads a short row to the width of the header, so that the indexes up to f[12] stay inside the
    // vector.
    f.resize(header.size());
    const Summary& m = r.series[i].summary;
    EXPECT_EQ(f[0], command_name(r.series[i].benchmark, r.series[i].edition));
    EXPECT_EQ(std::stoul(f[3]), m.runs);
    EXPECT_EQ(std::stod(f[4]), m.mean);
    EXPECT_EQ(std::stod(f[6]), m.median);
    EXPECT_EQ(std::stod(f[7]), m.min);
    EXPECT_EQ(std::stod(f[8]), m.max);
    EXPECT_EQ(std::stoul(f[12]), m.outliers);
  }
  // The single run's deviation is an empty field.
  EXPECT_EQ(split(lines[3], ',')[5], "");
}

TEST(ComparisonExports, CsvHasARowPerSeriesAndTheGeomean) {
  const Comparison c = sample_comparison();
  const std::vector<std::string> lines = split(comparison_to_csv(c), '\n');
  // The header, twelve series and the closing geomean row make 14 lines.
  ASSERT_EQ(lines.size(), 1 + 12 + 1u);
  const std::vector<std::string> header = split(lines[0], ',');
  ASSERT_EQ(header.size(), 12u);
  EXPECT_EQ(header[5], "ratio");
  const std::vector<std::string> first = split(lines[1], ',');
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(first[0], "I");
  EXPECT_EQ(first[1], "1");
  EXPECT_EQ(first[2], "I edition 1");
  EXPECT_EQ(std::stod(first[3]), c.series[0].old_median);
  EXPECT_EQ(std::stod(first[5]), c.series[0].ratio);
  EXPECT_EQ(std::stod(first[8]), c.series[0].p_value);
  EXPECT_EQ(first[9], "faster");
  EXPECT_EQ(first[10], "20");
  EXPECT_EQ(split(lines[3], ',')[9], "no difference");
  std::vector<std::string> last = split(lines.back(), ',');
  // The geomean row may end in empty fields that split() does not return; padding it keeps last[5]
  // and last[7] valid.
  last.resize(12);
  EXPECT_EQ(last[0], "geomean");
  EXPECT_EQ(std::stod(last[5]), 0.985);
  EXPECT_EQ(std::stod(last[7]), 0.99);
}

}  // namespace
}  // namespace zembench::report
