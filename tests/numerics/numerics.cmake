# Both files have their own csrOf helper: the solver test is compiled on its own.
set_source_files_properties(SparseSolverTest.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
qm_test(test_numerics_sparse LABEL core SOURCES SparseMatrixTest.cpp SparseSolverTest.cpp DEPS qm_numerics)
qm_test(test_numerics_fitting LABEL core SOURCES PcaTest.cpp FittingTest.cpp DEPS qm_numerics)
qm_test(test_numerics_dense LABEL core SOURCES SmallMatrixTest.cpp CubicTest.cpp DEPS qm_numerics)
