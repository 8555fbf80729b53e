#include "limits/LimitTestSupport.h"

#include <stdexcept>

namespace marlox::testing {

namespace {

class FakeHold final : public platform::LogHold {
public:
    FakeHold(std::filesystem::path path, std::shared_ptr<std::map<std::filesystem::path, int>> open,
             std::shared_ptr<int> closes)
        : path_(std::move(path)), open_(std::move(open)), closes_(std::move(closes)) {
        ++(*open_)[path_];
    }
    ~FakeHold() override {
        --(*open_)[path_];
        ++*closes_;
    }
    FakeHold(const FakeHold&) = delete;
    FakeHold& operator=(const FakeHold&) = delete;

private:
    std::filesystem::path path_;
    std::shared_ptr<std::map<std::filesystem::path, int>> open_;
    std::shared_ptr<int> closes_;
};

}  // namespace

const platform::CodePage* Utf8() {
    static const auto page = platform::OpenCodePage("UTF-8");
    return page.get();
}

TAccounts AccountWithDays(const std::string& name, const std::vector<TDayEvents>& days, TDateTime lastAdd,
                          TDateTime lastDel, TDateTime lastLike) {
    TAccounts account;
    account.Name = name;
    account.FilePath = std::filesystem::path("/accounts") / name / "Log.txt";
    account.Events = days;
    account.DateCount = days.empty() ? 0 : static_cast<std::int32_t>(days.size()) - 1;
    account.lastAdd = lastAdd;
    account.lastDel = lastDel;
    account.lastLike = lastLike;
    return account;
}

LogHoldOpener FakeOpener::Opener() {
    return [this](const std::filesystem::path& path, std::error_code& error) -> std::unique_ptr<platform::LogHold> {
        tries_.push_back(path);
        error.clear();
        if (throwing_.count(path)) throw std::runtime_error("the file layer gave up");
        if (const auto failure = failures_.find(path); failure != failures_.end()) {
            error = failure->second;
            return nullptr;
        }
        return std::make_unique<FakeHold>(path, open_, closes_);
    };
}

int FakeOpener::OpenHolds(const std::filesystem::path& path) const {
    const auto found = open_->find(path);
    return found == open_->end() ? 0 : found->second;
}

}  // namespace marlox::testing
