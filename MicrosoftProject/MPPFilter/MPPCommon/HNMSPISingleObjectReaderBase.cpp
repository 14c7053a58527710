#include "MicrosoftProject/MPPFilter/MPPCommon/HNMSPISingleObjectReaderBase.h"

#include <regex.h>

#include <climits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace zk {

namespace {

// The predicate patterns compiled once per thread: the mappers ask the same
// few patterns for every object of a plan.
class CompiledPatterns {
public:
    ~CompiledPatterns()
    {
        for (auto& entry : patterns_)
            regfree(entry.second.get());
    }

    const regex_t& compiled(const char* pattern)
    {
        auto found = patterns_.find(pattern);
        if (found != patterns_.end())
            return *found->second;
        auto expression = std::make_unique<regex_t>();
        if (int code = regcomp(expression.get(), pattern, REG_EXTENDED); code != 0) {
            char message[256];
            regerror(code, expression.get(), message, sizeof message);
            throw std::logic_error(std::string("Failed to compile reqular expression '") + pattern + "': " + message);
        }
        return *patterns_.emplace(pattern, std::move(expression)).first->second;
    }

private:
    std::map<std::string, std::unique_ptr<regex_t>, std::less<>> patterns_;
};

} // namespace

bool HNMSPISingleObjectReaderBase::matchPredicate(const char* pattern, std::string_view text,
                                                  std::vector<std::string>& groups)
{
    thread_local CompiledPatterns patterns;
    const regex_t& expression = patterns.compiled(pattern);
    // regexec needs a terminated text; predicate texts are short.
    std::string subject(text);
    regmatch_t matches[4];
    size_t groupCount = expression.re_nsub < 3 ? expression.re_nsub : 3;
    bool matched = regexec(&expression, subject.c_str(), groupCount + 1, matches, 0) == 0;
    if (!matched || matches[0].rm_so != 0 || matches[0].rm_eo <= 0)
        return false;
    std::vector<std::string> found;
    for (size_t i = 1; i <= groupCount; ++i) {
        if (matches[i].rm_so < 0 || matches[i].rm_eo <= matches[i].rm_so)
            return false;
        found.push_back(subject.substr(size_t(matches[i].rm_so), size_t(matches[i].rm_eo - matches[i].rm_so)));
    }
    groups = std::move(found);
    return true;
}

int32_t HNMSPISingleObjectReaderBase::predicateNumber(std::string_view digits)
{
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return int32_t(value);
}

void HNMSPISingleObjectReaderBase::unexpectedObjectInPredicate()
{
    throw std::logic_error("Unexpected object in predicate block.");
}

std::optional<HNMSPISimpleObjectReaderBase::Predicate>
HNMSPISingleObjectReaderBase::predicateWithString(std::optional<std::string_view> text, int32_t* uid)
{
    std::vector<std::string> groups;
    if (!text || !matchPredicate("UID=([[:digit:]]+)", *text, groups))
        return std::nullopt;
    int32_t number = predicateNumber(groups[0]);
    if (uid)
        *uid = number;
    return Predicate([number](const Object& object) {
        auto* reader = dynamic_cast<const HNMSPISingleObjectReaderBase*>(&object);
        if (!reader)
            unexpectedObjectInPredicate();
        return reader->uid() == number;
    });
}

std::optional<HNMSPISimpleObjectReaderBase::Predicate>
HNMSPISingleObjectReaderBase::predicateWithString(std::optional<std::string_view> text)
{
    return predicateWithString(text, nullptr);
}

std::optional<HNMSPISimpleObjectReaderBase::Predicate>
HNMSPISingleObjectReaderBase::uidPredicateWithString(std::optional<std::string_view> text, int32_t* uid)
{
    return predicateWithString(text, uid);
}

} // namespace zk
