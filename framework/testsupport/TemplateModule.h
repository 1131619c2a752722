#pragma once
// A resource module of one test's own strings and dialog templates: registered for the object's
// lifetime, removed at its end.

#include "framework/core/Resources.h"

#include <string>

namespace fw::test {

class TemplateModule {
public:
    explicit TemplateModule(const char* name)
        : name_(name), module_(RegisterResourceModule(name)) {}
    ~TemplateModule() { UnregisterResourceModule(name_); }
    TemplateModule(const TemplateModule&) = delete;
    TemplateModule& operator=(const TemplateModule&) = delete;
    ResourceModule& operator*() { return module_; }

private:
    std::string name_;
    ResourceModule& module_;
};

} // namespace fw::test
