#pragma once

#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "core/CoreTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The converter resources in the source tree.
inline std::string converterResources() {
    const char* resources = std::getenv("PLEXMORA_RESOURCES");
    return std::string(resources ? resources : "resources") + "/converter";
}

// A welcome map whose identifiers and parts the converter tests name.
inline std::string welcomeDocument() {
    return "tests/data/model/welcome.zvd";
}

// A host that answers each request code with its script and records the codes it saw; a code
// without a script gets the "no answer" reply.
class ScriptedHost {
public:
    using Answer = std::function<void(QXCvtContext*)>;
    std::map<int64_t, Answer> script;
    std::vector<int64_t> seen;

    int64_t run(QXCvtContext* context) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            int64_t result = QXCvtGetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
            if (result == QXCVT_RESULT_SUCCESS || result == QXCVT_RESULT_FAILED)
                return result;
            if (std::chrono::steady_clock::now() > deadline)
                return -999;
            if (result == QXCVT_RESULT_RUNNING) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            seen.push_back(result);
            auto found = script.find(result);
            if (found != script.end())
                found->second(context);
            else
                QXCvtSetPropertyInt(context, qxcvt::Result, QXCVT_RESULT_RUNNING);
        }
    }
};

inline std::string propertyText(QXCvtContext* context, const char* key) {
    const char* text = QXCvtGetPropertyStr(context, key, nullptr);
    return text ? std::string(text) : std::string("(none)");
}

// A context with the resources and the given input and output set.
inline QXCvtContext* makeContext(const std::string& input, const std::string& output) {
    QXCvtContext* context = QXCvtContextCreate();
    QXCvtSetPropertyStr(context, qxcvt::ResourcesFilePath, converterResources().c_str());
    if (!input.empty())
        QXCvtSetPropertyStr(context, qxcvt::InputFilePath, input.c_str());
    if (!output.empty())
        QXCvtSetPropertyStr(context, qxcvt::OutputFilePath, output.c_str());
    return context;
}
