// A text whose terminating zero is the last byte of a readable page, the next
// page unreadable: a routine that reads one byte past the text's end faults
// there, with or without a sanitizer.
#pragma once
#include <sys/mman.h>
#include <unistd.h>
#include <cstring>

class PageEndText {
  public:
    explicit PageEndText(const char *text) {
        page_ = (size_t)sysconf(_SC_PAGESIZE);
        void *p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        base_ = (char *)p;
        mprotect(base_ + page_, page_, PROT_NONE);
        const size_t n = strlen(text) + 1;
        text_ = base_ + page_ - n;
        memcpy(text_, text, n);
    }
    ~PageEndText() {
        if (base_) munmap(base_, 2 * page_);
    }
    PageEndText(const PageEndText &) = delete;
    PageEndText &operator=(const PageEndText &) = delete;
    // Null when the pages could not be mapped.
    const char *get() const { return text_; }

  private:
    size_t page_ = 0;
    char *base_ = nullptr;
    char *text_ = nullptr;
};
