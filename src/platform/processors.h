#pragma once
// Processor instances, one per physical package, with the properties Windows reports for them.
#include <string>
#include <vector>

namespace platform {

struct ProcessorInstance {
    std::string name;               // "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"
    std::string family;             // numeric family code in decimal
    std::string manufacturer;       // "GenuineIntel"
    std::string description;        // "Intel64 Family 6 Model 158 Stepping 10"
    std::string currentClockSpeed;  // whole MHz in decimal
};

class Processors {
public:
    virtual ~Processors() = default;
    // Says that instances() will be asked for soon: a platform whose answer is slow may start finding
    // it now, and the next instances() takes that answer (or its failure).
    virtual void prefetch() {}
    // Throws platform::Failure when the processor facts cannot be read.
    virtual std::vector<ProcessorInstance> instances() = 0;
};

}  // namespace platform
