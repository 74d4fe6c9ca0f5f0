qm_add_bench(agent_summaries ${CMAKE_CURRENT_SOURCE_DIR}/AgentSummariesBench.cpp GameClient AppShell)
