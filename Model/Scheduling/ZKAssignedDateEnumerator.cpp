#include "Model/Scheduling/ZKAssignedDateEnumerator.h"

#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"
#include "Model/Scheduling/WorkDivisionScheduling.h"
#include "Model/WorkTime/ZKTimeVaryingValue.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace zk {

std::string ZKAssignedDateRange::description() const
{
    std::string text = "start<" + start_->description() + "> end<" + end_->description() + ">: ";
    bool first = true;
    for (const auto& assignment : assignments_) {
        if (!first)
            text += ",";
        first = false;
        Ref<ZKTask> task = assignment->task();
        const double percent = assignment->unitsAssigned() * 100;
        const int64_t shown = std::isfinite(percent) ? static_cast<int64_t>(std::clamp(percent, -1e15, 1e15)) : 0;
        text += (task ? task->title() : std::string()) + "{" + std::to_string(shown) + "%}";
    }
    return text;
}

ZKAssignedDateEnumerator::ZKAssignedDateEnumerator()
{
    dateRanges_.push_back(make<ZKAssignedDateRange>(ZKDateTime::distantPast(), ZKDateTime::distantFuture()));
}

ZKAssignedDateEnumerator::ZKAssignedDateEnumerator(const std::vector<Ref<ZKAssignment>>& assignments)
    : ZKAssignedDateEnumerator()
{
    for (const auto& assignment : assignments)
        addAssignment(assignment);
}

Ref<ZKAssignedDateEnumerator> ZKAssignedDateEnumerator::enumeratorForAssignments(
    const std::vector<Ref<ZKAssignment>>& assignments)
{
    return make<ZKAssignedDateEnumerator>(assignments);
}

Ref<ZKDateTime> ZKAssignedDateEnumerator::boundDate(const ZKAssignment& assignment, int32_t type) const
{
    switch (type) {
    case 0:
        return assignment.taskStartDate();
    case 1:
        return assignment.taskUncompletedStartDate();
    default:
        return assignment.taskEndDate();
    }
}

Ref<ZKDateTime> ZKAssignedDateEnumerator::startDateForAssignment(const ZKAssignment& assignment) const
{
    return boundDate(assignment, lowerBoundType_);
}

Ref<ZKDateTime> ZKAssignedDateEnumerator::endDateForAssignment(const ZKAssignment& assignment) const
{
    return boundDate(assignment, upperBoundType_);
}

void ZKAssignedDateEnumerator::skipDowntimeInSchedule(Ref<WorkDivisionScheduling> schedule)
{
    skipSchedule_ = std::move(schedule);
}

void ZKAssignedDateEnumerator::noteChange()
{
    if (sentChangeNotification_)
        return;
    sentChangeNotification_ = true;
    NotificationCenter::defaultCenter().post(ZKAssignedDateEnumeratorDidChangeNotification, this);
}

void ZKAssignedDateEnumerator::addAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignment)
        return;
    changedAssignments_.insert(assignment);
    noteChange();
}

void ZKAssignedDateEnumerator::removeAssignment(const Ref<ZKAssignment>& assignment)
{
    if (!assignment)
        return;
    changedAssignments_.erase(assignment);
    watchedAssignments_.erase(assignment);
    removeRecordedAssignment(assignment);
    noteChange();
}

void ZKAssignedDateEnumerator::assignmentTaskDatesWillChange(const Ref<ZKAssignment>& assignment)
{
    if (!assignment || (!assignmentStarts_.count(assignment) && !watchedAssignments_.count(assignment)))
        return;
    changedAssignments_.insert(assignment);
    removeRecordedAssignment(assignment);
    noteChange();
}

void ZKAssignedDateEnumerator::updateChangedAssignments()
{
    std::unordered_set<Ref<ZKAssignment>, AssignmentIdentityHash> queued;
    queued.swap(changedAssignments_);
    for (const auto& assignment : queued) {
        removeRecordedAssignment(assignment);
        insertAssignment(assignment);
    }
    sentChangeNotification_ = false;
}

size_t ZKAssignedDateEnumerator::positionFor(const ZKDateTime& date) const
{
    // The first range whose start is not earlier than the date.
    auto found = std::lower_bound(dateRanges_.begin(), dateRanges_.end(), &date,
                                  [](const Ref<ZKAssignedDateRange>& range, const ZKDateTime* d) {
                                      return range->start()->compare(*d) < 0;
                                  });
    return static_cast<size_t>(found - dateRanges_.begin());
}

void ZKAssignedDateEnumerator::insertAssignment(const Ref<ZKAssignment>& assignment)
{
    Ref<ZKDateTime> s = startDateForAssignment(*assignment);
    Ref<ZKDateTime> e = endDateForAssignment(*assignment);
    // Dates at or beyond the bounds are held one second inside them, so
    // that the first and the last range stay empty.
    if (s && !ZKDateTime::distantPast()->isEarlierThanDate(*s))
        s = make<ZKDateTime>(ZKDateTime::distantPast()->dayNumber(), 1.0);
    if (e && !e->isEarlierThanDate(*ZKDateTime::distantFuture()))
        e = make<ZKDateTime>(ZKDateTime::distantFuture()->dayNumber() - 1, 86399.0);
    if (!s || !e || !s->isEarlierThanDate(*e)) {
        watchedAssignments_.insert(assignment);
        return;
    }
    assignmentStarts_[assignment] = s;
    const size_t position = positionFor(*s);
    size_t i = position > 0 ? position - 1 : 0;
    if (dateRanges_[i]->end()->compare(*s) == 0 && i + 1 < dateRanges_.size())
        i = position;
    if (dateRanges_[i]->start()->isEarlierThanDate(*s)) {
        auto tail = make<ZKAssignedDateRange>(s, dateRanges_[i]->end());
        tail->assignments() = dateRanges_[i]->assignments();
        dateRanges_[i]->setEnd(s);
        dateRanges_.insert(dateRanges_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
        if (currentRangeIndex_ > i)
            ++currentRangeIndex_;
        ++i;
    }
    while (i < dateRanges_.size() && !e->isEarlierThanDate(*dateRanges_[i]->end())) {
        dateRanges_[i]->assignments().insert(assignment);
        ++i;
    }
    if (i < dateRanges_.size() && dateRanges_[i]->start()->isEarlierThanDate(*e)) {
        auto head = make<ZKAssignedDateRange>(dateRanges_[i]->start(), e);
        head->assignments() = dateRanges_[i]->assignments();
        head->assignments().insert(assignment);
        dateRanges_[i]->setStart(e);
        dateRanges_.insert(dateRanges_.begin() + static_cast<std::ptrdiff_t>(i), head);
        if (currentRangeIndex_ >= i)
            ++currentRangeIndex_;
    }
}

void ZKAssignedDateEnumerator::possiblyRecombineRange(size_t index)
{
    if (index < 1 || index >= dateRanges_.size())
        return;
    if (dateRanges_[index - 1]->assignments() != dateRanges_[index]->assignments())
        return;
    dateRanges_[index - 1]->setEnd(dateRanges_[index]->end());
    dateRanges_.erase(dateRanges_.begin() + static_cast<std::ptrdiff_t>(index));
    if (currentRangeIndex_ > index - 1 && currentRangeIndex_ >= index)
        --currentRangeIndex_;
}

void ZKAssignedDateEnumerator::removeRecordedAssignment(const Ref<ZKAssignment>& assignment)
{
    auto found = assignmentStarts_.find(assignment);
    if (found == assignmentStarts_.end())
        return;
    const size_t first = std::min(positionFor(*found->second), dateRanges_.size() - 1);
    size_t k = first;
    while (k < dateRanges_.size() && dateRanges_[k]->assignments().erase(assignment) > 0)
        ++k;
    for (size_t i = std::min(k, dateRanges_.size() - 1) + 1; i-- > first;)
        possiblyRecombineRange(i);
    assignmentStarts_.erase(found);
}

void ZKAssignedDateEnumerator::setBeginningDate(const ZKDateTime& date)
{
    updateChangedAssignments();
    const size_t position = positionFor(date);
    currentRangeIndex_ = position > 0 ? position - 1 : 0;
    if (currentRangeIndex_ + 1 < dateRanges_.size() && current().end()->compare(date) == 0)
        ++currentRangeIndex_;
}

void ZKAssignedDateEnumerator::setEndingDate(const ZKDateTime& date)
{
    setBeginningDate(date);
    if (current().start()->compare(date) == 0)
        previousDateRange();
}

bool ZKAssignedDateEnumerator::isOffTime(const ZKAssignedDateRange& range) const
{
    return skipSchedule_ && skipSchedule_->offBetweenStartDate(*range.start(), *range.end());
}

bool ZKAssignedDateEnumerator::isAtEnd() const
{
    return currentRangeIndex_ + 1 >= dateRanges_.size();
}

bool ZKAssignedDateEnumerator::isAtBeginning() const
{
    return currentRangeIndex_ == 0;
}

void ZKAssignedDateEnumerator::nextDateRange()
{
    if (isAtEnd())
        return;
    ++currentRangeIndex_;
    while (!isAtEnd() && isOffTime(current()))
        ++currentRangeIndex_;
}

void ZKAssignedDateEnumerator::previousDateRange()
{
    if (isAtBeginning())
        return;
    --currentRangeIndex_;
    while (!isAtBeginning() && isOffTime(current()))
        --currentRangeIndex_;
}

const Ref<ZKDateTime>& ZKAssignedDateEnumerator::currentStartDate() const
{
    return current().start();
}

const Ref<ZKDateTime>& ZKAssignedDateEnumerator::currentEndDate() const
{
    return current().end();
}

std::vector<Ref<ZKAssignment>> ZKAssignedDateEnumerator::currentAssignments() const
{
    return {current().assignments().begin(), current().assignments().end()};
}

namespace {

double sumUnits(const ZKAssignedDateRange& range, int which)
{
    double sum = 0;
    for (const auto& assignment : range.assignments()) {
        if (which == 0 || (which == 1) == assignment->isLocal())
            sum += assignment->unitsAssigned();
    }
    return sum;
}

std::vector<Ref<ZKAssignment>> minus(const ZKAssignedDateRange& range, const ZKAssignedDateRange& other)
{
    std::vector<Ref<ZKAssignment>> result;
    for (const auto& assignment : range.assignments()) {
        if (!other.assignments().count(assignment))
            result.push_back(assignment);
    }
    return result;
}

} // namespace

double ZKAssignedDateEnumerator::totalAssignedUnits() const
{
    return sumUnits(current(), 0);
}

double ZKAssignedDateEnumerator::locallyAssignedUnits() const
{
    return sumUnits(current(), 1);
}

double ZKAssignedDateEnumerator::externallyAssignedUnits() const
{
    return sumUnits(current(), 2);
}

std::vector<Ref<ZKAssignment>> ZKAssignedDateEnumerator::assignmentsStartingAtStartDate() const
{
    if (isAtBeginning() || isAtEnd())
        return {};
    return minus(current(), *dateRanges_[currentRangeIndex_ - 1]);
}

std::vector<Ref<ZKAssignment>> ZKAssignedDateEnumerator::assignmentsEndingAtEndDate() const
{
    if (isAtBeginning() || isAtEnd())
        return {};
    return minus(current(), *dateRanges_[currentRangeIndex_ + 1]);
}

double ZKAssignedDateEnumerator::maxAssignedUnitsFromDate(const ZKDateTime& from, const ZKDateTime& toDate)
{
    setBeginningDate(from);
    double most = 0;
    for (;;) {
        most = std::max(most, totalAssignedUnits());
        nextDateRange();
        if (isAtEnd() || !currentStartDate()->isEarlierThanDate(toDate))
            break;
    }
    return most;
}

Ref<ZKDateTime> ZKAssignedDateEnumerator::currentFitEndDateWithSpareUnits(double units)
{
    while (!isAtEnd() && units >= totalAssignedUnits())
        nextDateRange();
    return currentStartDate();
}

Ref<ZKDateTime> ZKAssignedDateEnumerator::currentFitStartDateWithSpareUnits(double units)
{
    while (!isAtBeginning() && units >= totalAssignedUnits())
        previousDateRange();
    return currentEndDate();
}

void ZKAssignedDateEnumerator::nextDateRangeWithSpareUnits(double units)
{
    if (units >= totalAssignedUnits())
        currentFitEndDateWithSpareUnits(units);
    while (!isAtEnd() && !(units >= totalAssignedUnits()))
        nextDateRange();
}

void ZKAssignedDateEnumerator::previousDateRangeWithSpareUnits(double units)
{
    if (units >= totalAssignedUnits())
        currentFitStartDateWithSpareUnits(units);
    while (!isAtBeginning() && !(units >= totalAssignedUnits()))
        previousDateRange();
}

std::vector<Ref<ZKAssignment>> ZKAssignedDateEnumerator::allExternalAssignments() const
{
    std::vector<Ref<ZKAssignment>> external;
    for (const auto& [assignment, start] : assignmentStarts_) {
        if (!assignment->isLocal())
            external.push_back(assignment);
    }
    return external;
}

Ref<ZKTimeVaryingValue> ZKAssignedDateEnumerator::dailyAssignedUnitsLocalOnly(bool localOnly)
{
    Ref<ZKTimeVaryingValue> load = make<ZKTimeVaryingValue>(Value(0.0));
    auto setOn = [&load](double units, int64_t day) {
        load->setValue(Value(units), std::clamp<int64_t>(day, ZKTimeVaryingValue::minimumDayNumber,
                                                         ZKTimeVaryingValue::maximumDayNumber));
    };
    setBeginningDate(*ZKDateTime::distantPast());
    nextDateRange();
    int64_t day = currentStartDate()->dayNumber();
    double best = 0;
    double written = 0;
    while (!isAtEnd()) {
        const int64_t s = currentStartDate()->dayNumber();
        const double u = localOnly ? locallyAssignedUnits() : totalAssignedUnits();
        const int64_t e = currentEndDate()->dayNumber();
        if (s == day)
            best = std::max(u, best);
        if (e != day) {
            if (best != written)
                setOn(best, day);
            day = s == day ? day + 1 : s;
            written = best;
            best = u;
        }
        nextDateRange();
    }
    setOn(best, day);
    if (best != 0)
        setOn(0.0, currentStartDate()->dayNumber() + 1);
    return load;
}

std::string ZKAssignedDateEnumerator::description()
{
    updateChangedAssignments();
    std::string text;
    for (const auto& range : dateRanges_) {
        text += range->description();
        text += "\n";
    }
    return text;
}

bool ZKAssignedDateEnumerator::checkInvariants() const
{
    if (dateRanges_.empty())
        return false;
    if (!dateRanges_.front()->start()->isEqualToDate(ZKDateTime::distantPast().get()) ||
        !dateRanges_.back()->end()->isEqualToDate(ZKDateTime::distantFuture().get()))
        return false;
    if (!dateRanges_.front()->assignments().empty() || !dateRanges_.back()->assignments().empty())
        return false;
    for (size_t i = 0; i < dateRanges_.size(); ++i) {
        if (!dateRanges_[i]->start()->isEarlierThanDate(*dateRanges_[i]->end()))
            return false;
        if (i > 0 && (dateRanges_[i]->start()->compare(*dateRanges_[i - 1]->end()) != 0 ||
                      dateRanges_[i]->assignments() == dateRanges_[i - 1]->assignments()))
            return false;
    }
    return true;
}

} // namespace zk
