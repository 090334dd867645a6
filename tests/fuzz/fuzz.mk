# Builds the project sources and the libFuzzer targets with clang under ASan/UBSan.
# Used by build.sh: make -f fuzz.mk ROOT=<source tree> B=<build dir>
ROOT ?= ../..
B ?= /tmp/build-fuzz
CXX := clang++
SAN := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SUBS := classlib psa text containers fs diag form prefs cgi
INC := -I$(ROOT)/src -I$(ROOT)/tests
CXXFLAGS := -std=c++20 -O1 -g $(SAN) $(INC) -MMD -MP

SRCS := $(filter-out %/main.cpp %/mainSave.cpp,$(wildcard $(foreach s,$(SUBS),$(ROOT)/src/$(s)/*.cpp)))
OBJS := $(patsubst $(ROOT)/src/%.cpp,$(B)/obj/%.o,$(SRCS))
TARGETS := $(basename $(notdir $(wildcard $(ROOT)/tests/fuzz/fuzz_*.cpp)))
BINS := $(addprefix $(B)/,$(TARGETS))

all: $(BINS)

$(B)/obj/%.o: $(ROOT)/src/%.cpp
	@mkdir -p $(dir $@)
	$(CXX) $(CXXFLAGS) -fsanitize=fuzzer-no-link -c $< -o $@

$(B)/obj/fs/KrvInstallRoot.o: CXXFLAGS += -DZRDK_ROOT='"/usr/krovane"'

$(B)/libzrdk.a: $(OBJS)
	@rm -f $@
	ar qc $@ $^ && ranlib $@

$(B)/%.o: $(ROOT)/tests/fuzz/%.cpp
	@mkdir -p $(dir $@)
	$(CXX) $(CXXFLAGS) -fsanitize=fuzzer-no-link -c $< -o $@

$(B)/fuzz_%: $(B)/fuzz_%.o $(B)/libzrdk.a
	$(CXX) $(SAN) -fsanitize=fuzzer $< $(B)/libzrdk.a -o $@

-include $(OBJS:.o=.d) $(BINS:=.d)
.PHONY: all
.SECONDARY:
