qm_add_bench(shell ${CMAKE_CURRENT_SOURCE_DIR}/ShellBench.cpp AppShell)
