qm_test(test_numerics_sparse LABEL core SOURCES SparseMatrixTest.cpp SparseSolverTest.cpp DEPS qm_numerics)
qm_test(test_numerics_fitting LABEL core SOURCES PcaTest.cpp FittingTest.cpp DEPS qm_numerics)
qm_test(test_numerics_dense LABEL core SOURCES SmallMatrixTest.cpp CubicTest.cpp DEPS qm_numerics)
