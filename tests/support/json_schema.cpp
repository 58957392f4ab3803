#include "support/json_schema.h"

#include "support/fake_platform.h"
#include "support/process.h"

namespace nimbrel::test {

namespace {
constexpr const char* kValidate = R"(import json, sys
import jsonschema
schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
document = json.load(open(sys.argv[2], encoding="utf-8"))
errors = sorted(jsonschema.Draft202012Validator(schema).iter_errors(document), key=lambda e: list(e.path))
for e in errors:
    print("/".join(str(p) for p in e.path) + ": " + e.message)
sys.exit(1 if errors else 0)
)";
}  // namespace

std::string ReportSchemaProblems(const std::string& document) {
    TempDir dir;
    writeFile(dir.file("validate.py"), kValidate);
    writeFile(dir.file("report.json"), document);
    const ProcessResult r =
        runProcess(NIMBREL_PYTHON, {dir.file("validate.py"), NIMBREL_REPORT_SCHEMA, dir.file("report.json")});
    if (r.exitCode == 0) return {};
    return r.out + r.err + (r.out.empty() && r.err.empty() ? "the validator did not run" : "");
}

}  // namespace nimbrel::test
