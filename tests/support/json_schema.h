#pragma once
// Validates a JSON document against the shipped report schema with Debian's python3-jsonschema.
#include <string>

namespace nimbrel::test {

// Empty when the document is valid; otherwise what the validator said.
std::string ReportSchemaProblems(const std::string& document);

}  // namespace nimbrel::test
